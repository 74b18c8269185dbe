// zynlib/fileloader.cpp
