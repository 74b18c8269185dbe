// zynlib/hashstring.cpp
