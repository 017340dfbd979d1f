// What screen readers learn about the string grid: a table whose column headers are the cells of
// its header row, each a button where the header row takes clicks (goFixedRowClick), and whose
// cells are its text cells, numbered as Qt numbers a table view's children (its own events name
// cells by that number).
#pragma once

class QAccessibleInterface;
class TStringGrid;

// The grid's accessible table; the component layer's factory makes it.
QAccessibleInterface* NewGridAccessible(TStringGrid* grid);
