// zynlib/cryptosession.cpp
