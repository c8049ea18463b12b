#include "areamark.h"

// Stands in for the into-HTML command until it is merged.
void Areamark::mnuFileSaveHTML_Click()
{
}
