// zynlib/curve.cpp
