// zynlib/gzipfile.cpp
