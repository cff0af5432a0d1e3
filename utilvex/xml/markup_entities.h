// Character entity names resolved by CMarkup::UnescapeText.
#pragma once

// Code point of the entity name (len characters, case-sensitive), or 0 when unknown.
int LookupEntity(const wchar_t* name, int len);
int EntityCount();
bool EntityTableSorted();
