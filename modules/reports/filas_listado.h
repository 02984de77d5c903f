#pragma once

#include "dataset/dataset.h"
#include "sql/result.h"

// The rows a listing owns: a copy of the rows another data set shows at the time of the copy
// (its filter applied; calculated and look-up fields copied as values), with each field's name,
// type, size and display settings (label, width, formats, alignment, visibility, tag and text
// handler). A listing that outlives the data set it was given (a preview left open after its
// designer dropped its work table, a query run again for the next listing, a caller that freed
// its data set) prints and exports these rows, so what it shows is what goes out.
//
// When the other data set shows every row it holds and its fields are its columns (a query), the
// rows are shared with it until either side changes them (its next run, its closing); else they
// are read into a copy of their own, without moving the other data set and without its events.
class FilasListado : public plat::DataSet
{
public:
    // Copies the rows Origen shows, in its order, and opens on them. Origen must be open.
    explicit FilasListado(plat::DataSet &Origen, plat::Component *Propietario = nullptr);
    ~FilasListado() override;

    // Closed, it keeps its rows, to open on them again.
    void Close() override;

protected:
    plat::sql::Result fetchResult() override;

private:
    plat::sql::Result m_filas;
};
