#pragma once
// The paper's pore parameters as the brush's tip constraint reads them: eight 32-bit floats in this
// order. The paper owns the values (and sets them up with Init, defined with the paper); the brush
// receives a copy. This is the one definition: the paper's header includes it.
namespace lw {

struct TPoreParameters {
    float EffIncidAngleUpLimit = 0;
    float EffIncidAngleLowLimit = 0;
    float KineticMargin = 0;
    float Curvature = 0;
    float StaticLead = 0;
    float NegPresure = 0;
    float Inclination = 0;
    float LiftLead = 0;
    // Sets everything but StaticLead.
    void Init();
};
static_assert(sizeof(TPoreParameters) == 32);

} // namespace lw
