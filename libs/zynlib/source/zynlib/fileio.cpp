// zynlib/fileio.cpp
