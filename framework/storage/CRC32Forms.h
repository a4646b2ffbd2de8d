#pragma once

#include <cstddef>
#include <cstdint>

// The ways of advancing a CRC-32 state (the register before the final complement) over a run
// of bytes. CRC32::Update uses the fastest one the CPU has; all give the same state.

// One table step per byte, sixteen bytes per round: works on every CPU.
std::uint32_t AdvanceCrcByTable(std::uint32_t state, std::uint8_t const* bytes, std::size_t count);

// True when the CPU multiplies without carries, so that AdvanceCrcByFolding may run.
bool CrcFoldingAvailable();

// Folds the bytes 64 at a time with carry-less multiplication and reduces the remainder to 32
// bits; short runs and the last few bytes go through the table. Only where CrcFoldingAvailable().
std::uint32_t AdvanceCrcByFolding(std::uint32_t state, std::uint8_t const* bytes, std::size_t count);
