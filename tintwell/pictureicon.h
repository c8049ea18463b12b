#pragma once

#include <QIcon>

// An icon whose picture files are read when a picture is first asked for, not when they are
// added: the window starts without reading the pictures it does not show yet. Files are
// added with addFile as to any icon.
QIcon pictureIcon();
