#include "urlpattern/url_pattern.hpp"
#include <gtest/gtest.h>
