// The benchmark's document: a catalogue of records with attributes, text, references and
// nesting, generated from a fixed seed to about the requested size (UTF-8).
#pragma once

#include <cstddef>
#include <string>

std::string MakeBenchDocument(size_t targetBytes);
