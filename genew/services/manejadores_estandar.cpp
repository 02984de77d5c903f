// The standard handlers of data sets, grids, lists and forms that ConfigurarForm hooks into
// the events a form's designer left empty.
#include "geneinic.h"

void TfGENEINIC::DataSetBeforePostStandard(plat::DataSet &DataSet)
{
    Q_UNUSED(DataSet);
}

void TfGENEINIC::DataSetAfterPostStandard(plat::DataSet &DataSet)
{
    Q_UNUSED(DataSet);
}

void TfGENEINIC::DataSetBeforeDeleteStandard(plat::DataSet &DataSet)
{
    Q_UNUSED(DataSet);
}

QString TfGENEINIC::GetControlImpresionEfectivo(const QString &NombreTabla)
{
    Q_UNUSED(NombreTabla);
    return QStringLiteral("Ninguno");
}

void TfGENEINIC::TablaAfterScroll(plat::DataSet &DataSet)
{
    Q_UNUSED(DataSet);
}

void TfGENEINIC::FormCloseQueryStandard(plat::Form &Sender, bool &CanClose)
{
    Q_UNUSED(Sender);
    Q_UNUSED(CanClose);
}

bool TfGENEINIC::FiltrarRegistrosporValorClick(QObject *Sender, TOKTDBGrid &DBGrid,
                                               const QString &Opciones)
{
    Q_UNUSED(Sender);
    Q_UNUSED(DBGrid);
    Q_UNUSED(Opciones);
    return false;
}

void TfGENEINIC::OnDrawItemStandard(QWidget &Control, QPainter &Canvas, int Index,
                                    const QRect &Rect, QStyle::State State)
{
    Q_UNUSED(Control);
    Q_UNUSED(Canvas);
    Q_UNUSED(Index);
    Q_UNUSED(Rect);
    Q_UNUSED(State);
}

void TfGENEINIC::OnFormResize(plat::Form &Sender)
{
    Q_UNUSED(Sender);
}

void TfGENEINIC::OnDblClick(QWidget &Sender)
{
    Q_UNUSED(Sender);
}

void TfGENEINIC::OnGetTextFloat(plat::Field &Sender, QString &Text, bool DisplayText)
{
    Q_UNUSED(Sender);
    Q_UNUSED(Text);
    Q_UNUSED(DisplayText);
}
