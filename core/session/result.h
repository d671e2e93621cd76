#pragma once

#include <QString>

#include <utility>

namespace orvala {

// A value or a Portuguese error text: how every failure crosses the core's
// boundary (no exceptions, no error codes).
template <typename T>
struct Result
{
    bool ok = false;
    T value{};
    QString error;

    static Result success(T v) { return Result{true, std::move(v), {}}; }
    static Result failure(QString text) { return Result{false, T{}, std::move(text)}; }
};

} // namespace orvala
