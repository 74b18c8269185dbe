// zynlib/numbertext.cpp
