// zynlib/stringutil.cpp
