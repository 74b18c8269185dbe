// zynlib/xmlreadhandler.cpp
