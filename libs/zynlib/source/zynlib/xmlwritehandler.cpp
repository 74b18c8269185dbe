// zynlib/xmlwritehandler.cpp
