// zynlib/tokenreader.cpp
