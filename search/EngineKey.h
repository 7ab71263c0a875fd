#pragma once

#include <QByteArray>

// The launch key: a fresh random secret for every launch of the search engine, passed in
// the engine's environment. The engine sends it first on its connection; a connection
// that does not start with the key of the engine last launched is closed, so no other
// local program can pose as the engine.
namespace EngineKey {

// Bytes of a key, as sent on the connection: lowercase hexadecimal digits.
constexpr int size = 32;
// The environment variable that carries the key to the engine.
constexpr char variable[] = "TOLLIVAR_ENGINE_KEY";

// A new key from the system's random source.
QByteArray generate();
// Whether `received` is the non-empty `expected` key; takes the same time wherever
// the two differ.
bool matches(const QByteArray &received, const QByteArray &expected);

} // namespace EngineKey
