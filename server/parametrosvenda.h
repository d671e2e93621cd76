#pragma once

// The fields of a company's sales parameters, with their types and the
// values used when a company has none stored. One list serves the table, the
// seed and the commands; field names are fixed here, never taken from input.

#include <QJsonObject>
#include <QJsonValue>

#include <array>
#include <vector>

namespace orvala::server::parametrosvenda {

enum class Kind { Integer, Real, Boolean, Text };

struct Field
{
    const char *name;
    Kind kind;
    double fallback; // for Text: always empty
};

inline constexpr std::array kFields{
    Field{"idclientepadrao", Kind::Integer, 0},
    Field{"idtbprc", Kind::Integer, 0},
    Field{"idlcstq", Kind::Integer, 0},
    Field{"idtipvnd", Kind::Integer, 0},
    Field{"idtipvndpdv", Kind::Integer, 0},
    Field{"idfrmpgto", Kind::Integer, 0},
    Field{"codprzpgto", Kind::Integer, 0},
    Field{"idcfop", Kind::Integer, 0},
    Field{"dscmax", Kind::Real, 0},
    Field{"casasdecimais", Kind::Integer, 2},
    Field{"viasn", Kind::Integer, 1},
    Field{"frazeorc", Kind::Text, 0},
    Field{"arredondar", Kind::Boolean, 0},
    Field{"mprdoc", Kind::Boolean, 0},
    Field{"tipmprnfce", Kind::Integer, 0},
    Field{"lcslvxml", Kind::Text, 0},
    Field{"nfevndabr", Kind::Boolean, 0},
    Field{"trvtbpreco", Kind::Boolean, 0},
    Field{"trvvlrunit", Kind::Boolean, 0},
    Field{"trvvlrunitmenor", Kind::Boolean, 0},
    Field{"trvvlrunitpdv", Kind::Boolean, 0},
    Field{"trvvlrdsc", Kind::Boolean, 0},
    Field{"trvvlrdscvnd", Kind::Boolean, 0},
    Field{"trvvlrtot", Kind::Boolean, 0},
    Field{"ctrldscvnd", Kind::Boolean, 0},
    Field{"pdvhbdesconto", Kind::Boolean, 0},
    Field{"pdvhbfaturar", Kind::Boolean, 0},
    Field{"dscpdv", Kind::Real, 0},
    Field{"bxstq", Kind::Integer, 0},
    Field{"liberavalorincorretos", Kind::Boolean, 0},
    Field{"mprcupomautopdv", Kind::Boolean, 0},
    Field{"mprmatricialautopdv", Kind::Boolean, 0},
    Field{"prvmprautopdv", Kind::Boolean, 0},
    Field{"undpdv", Kind::Boolean, 0},
    Field{"metragem", Kind::Boolean, 0},
};

// Fields added after the first version of the table (by their own
// migration); the commands serve both lists.
inline constexpr std::array kLaterFields{
    Field{"vlrminped", Kind::Real, 0},
    Field{"obsnfe", Kind::Text, 0},
};

inline std::vector<Field> allFields()
{
    std::vector<Field> fields(kFields.begin(), kFields.end());
    fields.insert(fields.end(), kLaterFields.begin(), kLaterFields.end());
    return fields;
}

inline QJsonValue fallbackValue(const Field &f)
{
    switch (f.kind) {
    case Kind::Integer:
    case Kind::Real:
        return f.fallback;
    case Kind::Boolean:
        return f.fallback != 0;
    case Kind::Text:
        return QString();
    }
    return QJsonValue();
}

} // namespace orvala::server::parametrosvenda
