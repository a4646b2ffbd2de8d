#pragma once

namespace Ravo::Omk {

class String;

// True when the two names have the same length and the same bytes (case matters). The
// storage system and the handles find open things by this comparison.
bool SameName(String const& a, String const& b);

// True when the name can stand for one entry inside a folder and nothing else: not empty,
// no separator ('/', '\', ':'), no control character, and no trailing '.' or ' ' (which
// covers "." and ".."; the platform would strip them and could reach the folder above).
bool IsSafeComponent(String const& name);

// True when path is the folder named by folder, or lies inside it: equal, or folder followed
// by '/' begins path. Only the letters A to Z are compared without regard to case.
bool IsWithinFolder(String const& path, String const& folder);

}
