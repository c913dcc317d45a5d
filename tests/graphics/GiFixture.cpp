/*
 * Defines the services object that the fixture passes to rxInitialize.
 */
#include "GiFixture.h"

WzStaticRxObject<RxSystemServicesImpl> GiRuntimeTest::s_services;
