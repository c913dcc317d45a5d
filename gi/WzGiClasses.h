#pragma once
// Whether this library's descriptor slots were bound to the runtime's
// start-up rows (true unless the runtime was already running when the
// program started).
bool wzGiClassesBound() noexcept;
