#pragma once

#include "forms/form.h"

// The Terminal form: where operators identify themselves and record their marks. It fills the
// main frame.
class TfZULTPRIN : public plat::Form
{
    Q_OBJECT

public:
    explicit TfZULTPRIN(plat::Component *owner);
    ~TfZULTPRIN() override;

    static TfZULTPRIN *Instancia() { return s_instancia; }

private:
    static TfZULTPRIN *s_instancia;
};
