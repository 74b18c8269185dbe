// zynlib/box.cpp
