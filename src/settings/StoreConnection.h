#pragma once

#include <QString>

namespace vrq {

// The store connection of the settings ([Store] Connection): a libpq connection string
// ("host=db1 dbname=vrq user=desk1") or URI ("postgresql://desk1@db1/vrq"). A password never belongs
// there: it is kept in ~/.pgpass or a service file, out of a settings file anyone may copy.
namespace StoreConnection {

// Whether the text names a password: a "password" or "sslpassword" keyword (in any letter case, with or
// without a value) in the key=value form or in a URI's query, or a password in a URI's user part
// ("postgresql://user:secret@host"). Read with libpq's rules, so a quoted value that merely contains
// "password=" (dbname='password=x') is not one.
bool holdsPassword(const QString& connection);

// The message that refuses such a connection; empty when the text names no password.
QString passwordRefusal(const QString& connection);

} // namespace StoreConnection

} // namespace vrq
