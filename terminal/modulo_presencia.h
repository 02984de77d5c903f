#pragma once

#include "base/component.h"

#include <QObject>

class TOKTTable;

// The attendance data module: the site's attendance parameters (PARAPRES) and the tables through
// which the terminal and the attendance routines read and write marks, readings, schedules and
// work reports. One instance, MDPresencia, created by the main frame for the active company and
// freed with it.
class TMDPresencia : public QObject, public plat::Component
{
    Q_OBJECT

public:
    explicit TMDPresencia(plat::Component *owner);
    ~TMDPresencia() override;

    static TMDPresencia *Instancia() { return s_instancia; }

    // PARAPRES, kept open on its one row.
    TOKTTable *const Parametros;

private:
    static TMDPresencia *s_instancia;
};

// The one instance; throws plat::Error when it does not exist.
TMDPresencia &MDPresencia();
