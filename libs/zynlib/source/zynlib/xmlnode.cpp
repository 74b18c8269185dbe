// zynlib/xmlnode.cpp
