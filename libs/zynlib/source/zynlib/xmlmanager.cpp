// zynlib/xmlmanager.cpp
