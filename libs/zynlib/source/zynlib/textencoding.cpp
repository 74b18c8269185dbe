// zynlib/textencoding.cpp
