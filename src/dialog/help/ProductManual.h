#pragma once

#include <QString>

// Where the program looks for its user manual: "<common data>/Brevane/<product>/Product
// Manual.pdf", the maker's folder in the machine's shared application data. Empty when the
// system names no shared application-data folder.
QString ProductManualPath();
