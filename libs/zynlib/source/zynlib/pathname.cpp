// zynlib/pathname.cpp
