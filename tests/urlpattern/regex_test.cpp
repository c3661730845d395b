#include "urlpattern/regex.hpp"
#include <gtest/gtest.h>
