// zynlib/savegamexml.cpp
