// zynlib/spline.cpp
