// universe/path/motionplanner.cpp
