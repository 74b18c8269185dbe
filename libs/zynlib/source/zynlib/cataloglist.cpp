// zynlib/cataloglist.cpp
