// zynlib/xmldocbase.cpp
