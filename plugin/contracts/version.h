// The version the about box and `tessel --version` show.
#pragma once

#define TESSEL_VERSION "1.12"
#define TESSEL_BUILD "1.907121"
