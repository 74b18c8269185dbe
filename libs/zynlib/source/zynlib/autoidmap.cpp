// zynlib/autoidmap.cpp
