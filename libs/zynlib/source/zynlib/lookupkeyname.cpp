// zynlib/lookupkeyname.cpp
