#pragma once
// The control panel's pages in their order: titles (the pages' hints), names, the tab strip's hotkeys
// and the strip's images of the application and developer pages.
namespace lw::settingswindow {

// Page titles (the pages' hints) and the strip's hotkeys, in page order.
inline constexpr const char* PageTitles[7] = {"Paper Material", "Paper Operation", "Layers", "Brush",
                                              "Paint Load",     "App Menu",        "Debug"};
inline constexpr const char* PageNames[7] = {"TabSheet_PaperMat", "TabSheet_PaperOp", "TabSheet_Layers",
                                             "TabSheet_Brushes",  "TabSheet_Colors",  "TabSheet_App",
                                             "TabSheet_Debug"};
inline constexpr const char* PageHotkeys[7] = {" (F3)", " (F4)", " (F5)", " (F6)", " (F7)", " (F2)", ""};
inline constexpr int AppMenuImage = 5;
inline constexpr int DebugImage = 6;

} // namespace lw::settingswindow
