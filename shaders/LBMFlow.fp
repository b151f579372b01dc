#version 330 core
// Water flow (lattice Boltzmann); the program is in LBMFlowMain.glsl.
#include "LBMFlowMain.glsl"
