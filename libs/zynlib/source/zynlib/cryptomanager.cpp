// zynlib/cryptomanager.cpp
