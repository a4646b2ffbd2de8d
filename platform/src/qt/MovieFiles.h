#pragma once
// File specifications and the open movie files behind their reference numbers.

#include "qt/Source.h"

#include <quicktime/qt.h>

#include <memory>
#include <string>

namespace plat::qt {

// The Linux path of a specification, or empty when its folder is not known.
std::string PathOf(QT::FSSpec const& spec);

// The file opened for reading under a reference number, or null.
std::shared_ptr<FileSource> ReadableFile(short fileRef);
// The descriptor of a file created under a reference number, or -1.
int WritableFile(short fileRef);

}
