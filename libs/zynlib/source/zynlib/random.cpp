// zynlib/random.cpp
