#pragma once
// The data-set layer in one include: data sets, fields, data sources, data links and the
// in-memory data set, and the engine-backed data sets with their session and databases.

#include "platform/db/blobfields.h"
#include "platform/db/database.h"
#include "platform/db/datalink.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/dbconsts.h"
#include "platform/db/dbdataset.h"
#include "platform/db/field.h"
#include "platform/db/fieldclasses.h"
#include "platform/db/memorydataset.h"
#include "platform/db/numericfields.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/session.h"
#include "platform/db/storedproc.h"
#include "platform/db/table.h"
#include "platform/db/textfields.h"
