// zynlib/posrot.cpp
