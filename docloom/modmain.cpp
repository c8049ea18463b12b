#include "modmain.h"

#include "toolkit.h"

namespace modMain {

int Main()
{
    toolkit::messageBox("Done.", toolkit::Buttons::Ok, toolkit::Icon::None, "Plotmark Help Creator");
    return 0;
}

} // namespace modMain
