// Texts a view of the session shows, in both interface languages: the
// connection stages, the names of the identification and switch-state
// fields, the actuators and the actuator test's warning.
#pragma once

#include "InterpretTypes.h"

#include <QString>

namespace kalverin {

struct ConnectionTexts {
    QString connecting, noConnection, connectionLost;
    static ConnectionTexts forLang(Lang lang);
};

// Caption of an identification field ("ECU", "Engine", ...).
QString identFieldLabel(IdentField f, Lang lang);
// The identification fields in the order the ECU page lists them.
QList<IdentField> identFieldOrder();
// Caption of a switch-state field, as in the additional-parameters dialog.
QString switchFieldLabel(SwitchField f, Lang lang);
// The switch-state fields in the dialog's order.
QList<SwitchField> switchFieldOrder();
// Item 0 injector, 1 adsorber, 2 idle air control.
QString actuatorName(int item, Lang lang);
// Switching an actuator on is meant for a stopped engine (two lines).
QString actuatorWarning(Lang lang);

} // namespace kalverin
