#!/usr/bin/env python3
"""Make the sample edition's source, editions/sample/items.txt.

The sample is an invented directory of science-fiction and fantasy fandom: conventions,
clubs, magazines, publishers, bookstores, dealers, artists and a few people. Names, street
addresses and phone numbers (555-01xx) are made up; states, ZIP prefixes, cities and
countries are real. The browser's carried tables fix a great deal of it (see
sample_figures.py): how many items sit under each keyword and where the first one stands,
which ZIP prefixes and countries exist and where they begin, and how many names start with
each pair of letters. This program builds data that meets all of that and reads naturally.

It is deterministic: the same program always writes the same file, byte for byte (its own
small random generator, no dependence on Python's hash or random module versions).

    tools/make_sample.py [--out PATH]

check_sample.py proves the result; run it after any change here.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sample_figures import (  # noqa: E402
    BOX_LINES, BOX_WIDTH, GEO_CODES, ITEM_COUNT, KEYWORD_ROWS, NAME_KEYS, NAME_POSITIONS)

SEED = 0x1992_1031_5F5F

# How many items the last .KP group (VIP's) names: the one group whose length the carried
# table does not fix, since it ends at the end of the file.
VIP_ITEMS = 25


class Rng:
    """splitmix64: small, fast and the same on every Python."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def next64(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        return z ^ (z >> 31)

    def unit(self):
        return (self.next64() >> 11) / float(1 << 53)

    def below(self, n):
        return self.next64() % n

    def chance(self, p):
        return self.unit() < p

    def choice(self, seq):
        return seq[self.below(len(seq))]

    def shuffle(self, seq):
        for i in range(len(seq) - 1, 0, -1):
            j = self.below(i + 1)
            seq[i], seq[j] = seq[j], seq[i]
        return seq

    def weighted(self, options):
        """options: list of (value, weight) with some weight > 0."""
        total = sum(w for _, w in options)
        x = self.unit() * total
        for value, w in options:
            x -= w
            if x < 0:
                return value
        return [v for v, w in options if w > 0][-1]

    def sample_weighted(self, candidates, weight, k):
        """k distinct candidates, each drawn with odds proportional to weight(c)."""
        keyed = []
        for c in candidates:
            w = weight(c)
            if w > 0:
                u = max(self.unit(), 1e-12)
                keyed.append((u ** (1.0 / w), c))
        keyed.sort(key=lambda kc: (-kc[0], kc[1]))
        if len(keyed) < k:
            raise SystemExit("make_sample: only %d candidates for %d places" % (len(keyed), k))
        return [c for _, c in keyed[:k]]


# ---------------------------------------------------------------------------------------
# Geography. Every SCF row of the geo table with its 1992 area code and real cities with
# real ZIP codes in that prefix.

SCF_PLACES = {
    '010': ('413', [('NORTHAMPTON', '01060'), ('AMHERST', '01002'), ('HOLYOKE', '01040'),
                    ('CHICOPEE', '01020')]),
    '012': ('413', [('PITTSFIELD', '01201'), ('GREAT BARRINGTON', '01230'), ('LENOX', '01240'),
                    ('NORTH ADAMS', '01247')]),
    '016': ('508', [('WORCESTER', '01602'), ('WORCESTER', '01609'), ('WORCESTER', '01610')]),
    '018': ('508', [('WOBURN', '01801'), ('ANDOVER', '01810'), ('BILLERICA', '01821'),
                    ('LOWELL', '01852')]),
    '021': ('617', [('BOSTON', '02115'), ('BOSTON', '02116'), ('QUINCY', '02169'),
                    ('CAMBRIDGE', '02138'), ('CAMBRIDGE', '02139'), ('SOMERVILLE', '02144'),
                    ('MALDEN', '02148'), ('MEDFORD', '02155')]),
    '022': ('617', [('BOSTON', '02210'), ('BOSTON', '02215')]),
    '023': ('508', [('BROCKTON', '02301'), ('PLYMOUTH', '02360')]),
    '028': ('401', [('NEWPORT', '02840'), ('PAWTUCKET', '02860'), ('KINGSTON', '02881'),
                    ('WARWICK', '02886')]),
    '029': ('401', [('PROVIDENCE', '02903'), ('PROVIDENCE', '02906'), ('CRANSTON', '02910'),
                    ('EAST PROVIDENCE', '02914')]),
    '032': ('603', [('LACONIA', '03246'), ('PLYMOUTH', '03264')]),
    '041': ('207', [('PORTLAND', '04101'), ('PORTLAND', '04103')]),
    '046': ('207', [('ELLSWORTH', '04605'), ('BAR HARBOR', '04609')]),
    '061': ('203', [('HARTFORD', '06103'), ('WEST HARTFORD', '06107')]),
    '063': ('203', [('NEW LONDON', '06320'), ('GROTON', '06340'), ('NORWICH', '06360')]),
    '067': ('203', [('WATERBURY', '06702'), ('WATERBURY', '06708')]),
    '068': ('203', [('DANBURY', '06810'), ('GREENWICH', '06830'), ('NORWALK', '06851'),
                    ('WESTPORT', '06880')]),
    '070': ('201', [('BLOOMFIELD', '07003'), ('LIVINGSTON', '07039'), ('MAPLEWOOD', '07040'),
                    ('MONTCLAIR', '07042')]),
    '071': ('201', [('NEWARK', '07102'), ('NEWARK', '07104'), ('NUTLEY', '07110')]),
    '074': ('201', [('MAHWAH', '07430'), ('RIDGEWOOD', '07450'), ('WAYNE', '07470')]),
    '078': ('201', [('DOVER', '07801'), ('HACKETTSTOWN', '07840')]),
    '086': ('609', [('TRENTON', '08608'), ('TRENTON', '08618')]),
    '088': ('908', [('EDISON', '08817'), ('METUCHEN', '08840'), ('PISCATAWAY', '08854')]),
    '100': ('212', [('NEW YORK', '10001'), ('NEW YORK', '10003'), ('NEW YORK', '10010'),
                    ('NEW YORK', '10011'), ('NEW YORK', '10012'), ('NEW YORK', '10013'),
                    ('NEW YORK', '10014'), ('NEW YORK', '10016'), ('NEW YORK', '10017'),
                    ('NEW YORK', '10018'), ('NEW YORK', '10019'), ('NEW YORK', '10022'),
                    ('NEW YORK', '10023'), ('NEW YORK', '10024'), ('NEW YORK', '10025'),
                    ('NEW YORK', '10028'), ('NEW YORK', '10036')]),
    '101': ('212', [('NEW YORK', '10103'), ('NEW YORK', '10111'), ('NEW YORK', '10118'),
                    ('NEW YORK', '10128'), ('NEW YORK', '10163'), ('NEW YORK', '10185')]),
    '102': ('212', [('NEW YORK', '10271'), ('NEW YORK', '10280')]),
    '103': ('718', [('STATEN ISLAND', '10301'), ('STATEN ISLAND', '10314')]),
    '105': ('914', [('MAMARONECK', '10543'), ('PEEKSKILL', '10566'), ('SCARSDALE', '10583'),
                    ('TARRYTOWN', '10591')]),
    '109': ('914', [('SUFFERN', '10901'), ('MONSEY', '10952'), ('NYACK', '10960')]),
    '110': ('516', [('FLORAL PARK', '11001'), ('GREAT NECK', '11021'),
                    ('PORT WASHINGTON', '11050')]),
    '111': ('718', [('LONG ISLAND CITY', '11101'), ('ASTORIA', '11102'),
                    ('ASTORIA', '11105')]),
    '112': ('718', [('BROOKLYN', '11201'), ('BROOKLYN', '11209'), ('BROOKLYN', '11215'),
                    ('BROOKLYN', '11217'), ('BROOKLYN', '11226'), ('BROOKLYN', '11230'),
                    ('BROOKLYN', '11238')]),
    '115': ('516', [('MINEOLA', '11501'), ('FREEPORT', '11520'), ('GARDEN CITY', '11530'),
                    ('HEMPSTEAD', '11550'), ('VALLEY STREAM', '11580')]),
    '117': ('516', [('COMMACK', '11725'), ('HUNTINGTON', '11743'), ('LEVITTOWN', '11756'),
                    ('STONY BROOK', '11790')]),
    '121': ('518', [('TROY', '12180'), ('TROY', '12182')]),
    '123': ('518', [('SCHENECTADY', '12305'), ('SCHENECTADY', '12308')]),
    '124': ('914', [('KINGSTON', '12401'), ('SAUGERTIES', '12477'), ('WOODSTOCK', '12498')]),
    '128': ('518', [('GLENS FALLS', '12801'), ('SARATOGA SPRINGS', '12866')]),
    '129': ('518', [('PLATTSBURGH', '12901'), ('LAKE PLACID', '12946')]),
    '139': ('607', [('BINGHAMTON', '13901'), ('BINGHAMTON', '13905')]),
    '142': ('716', [('BUFFALO', '14201'), ('BUFFALO', '14214'), ('BUFFALO', '14222')]),
    '143': ('716', [('NIAGARA FALLS', '14301'), ('NIAGARA FALLS', '14305')]),
    '148': ('607', [('BATH', '14810'), ('CORNING', '14830'), ('ITHACA', '14850')]),
    '168': ('814', [('STATE COLLEGE', '16801'), ('BELLEFONTE', '16823')]),
    '172': ('717', [('CHAMBERSBURG', '17201'), ('WAYNESBORO', '17268')]),
    '176': ('717', [('LANCASTER', '17601'), ('LANCASTER', '17603')]),
    '180': ('215', [('BETHLEHEM', '18015'), ('EASTON', '18042')]),
    '190': ('215', [('ARDMORE', '19003'), ('BRYN MAWR', '19010'), ('MEDIA', '19063'),
                    ('SWARTHMORE', '19081')]),
    '191': ('215', [('PHILADELPHIA', '19103'), ('PHILADELPHIA', '19104'),
                    ('PHILADELPHIA', '19107'), ('PHILADELPHIA', '19119'),
                    ('PHILADELPHIA', '19147')]),
    '193': ('215', [('PAOLI', '19301'), ('WEST CHESTER', '19380')]),
    '200': ('202', [('WASHINGTON', '20001'), ('WASHINGTON', '20002'), ('WASHINGTON', '20003'),
                    ('WASHINGTON', '20008'), ('WASHINGTON', '20009'), ('WASHINGTON', '20016'),
                    ('WASHINGTON', '20036'), ('WASHINGTON', '20037')]),
    '207': ('301', [('LAUREL', '20707'), ('BOWIE', '20715'), ('COLLEGE PARK', '20740'),
                    ('GREENBELT', '20770')]),
    '208': ('301', [('BETHESDA', '20814'), ('CHEVY CHASE', '20815'), ('ROCKVILLE', '20850'),
                    ('GAITHERSBURG', '20877')]),
    '209': ('301', [('SILVER SPRING', '20901'), ('SILVER SPRING', '20910'),
                    ('TAKOMA PARK', '20912')]),
    '211': ('410', [('OWINGS MILLS', '21117'), ('SEVERNA PARK', '21146'),
                    ('WESTMINSTER', '21157')]),
    '212': ('410', [('BALTIMORE', '21201'), ('BALTIMORE', '21210'), ('BALTIMORE', '21218')]),
    '214': ('410', [('ANNAPOLIS', '21401'), ('ANNAPOLIS', '21403')]),
    '223': ('703', [('ALEXANDRIA', '22301'), ('ALEXANDRIA', '22304'),
                    ('ALEXANDRIA', '22314')]),
    '234': ('804', [('VIRGINIA BEACH', '23451'), ('VIRGINIA BEACH', '23462')]),
    '235': ('804', [('NORFOLK', '23503'), ('NORFOLK', '23508'), ('NORFOLK', '23517')]),
    '236': ('804', [('NEWPORT NEWS', '23601'), ('HAMPTON', '23666')]),
    '241': ('703', [('MARTINSVILLE', '24112'), ('RADFORD', '24141')]),
    '270': ('919', [('CLEMMONS', '27012'), ('MOUNT AIRY', '27030')]),
    '274': ('919', [('GREENSBORO', '27401'), ('GREENSBORO', '27403'),
                    ('GREENSBORO', '27408')]),
    '275': ('919', [('APEX', '27502'), ('CARY', '27511'), ('CHAPEL HILL', '27514')]),
    '287': ('704', [('BLACK MOUNTAIN', '28711'), ('HENDERSONVILLE', '28739')]),
    '300': ('404', [('DECATUR', '30030'), ('MARIETTA', '30062'), ('ROSWELL', '30075'),
                    ('SMYRNA', '30080'), ('STONE MOUNTAIN', '30083')]),
    '301': ('404', [('KENNESAW', '30144'), ('ROME', '30161')]),
    '302': ('404', [('JONESBORO', '30236'), ('PEACHTREE CITY', '30269')]),
    '303': ('404', [('ATLANTA', '30305'), ('ATLANTA', '30306'), ('ATLANTA', '30308'),
                    ('ATLANTA', '30309'), ('ATLANTA', '30324')]),
    '312': ('912', [('MACON', '31201'), ('MACON', '31204')]),
    '323': ('904', [('TALLAHASSEE', '32301'), ('TALLAHASSEE', '32303')]),
    '324': ('904', [('PANAMA CITY', '32401'), ('PANAMA CITY', '32405')]),
    '326': ('904', [('GAINESVILLE', '32601'), ('GAINESVILLE', '32605')]),
    '327': ('407', [('ALTAMONTE SPRINGS', '32714'), ('DELAND', '32720'),
                    ('WINTER PARK', '32789')]),
    '328': ('407', [('ORLANDO', '32801'), ('ORLANDO', '32803'), ('ORLANDO', '32806')]),
    '333': ('305', [('FORT LAUDERDALE', '33301'), ('FORT LAUDERDALE', '33304')]),
    '334': ('407', [('WEST PALM BEACH', '33401'), ('BOCA RATON', '33431'),
                    ('LAKE WORTH', '33460')]),
    '335': ('813', [('BRANDON', '33511'), ('PLANT CITY', '33566')]),
    '338': ('813', [('LAKELAND', '33801'), ('LAKELAND', '33803'), ('WINTER HAVEN', '33880')]),
    '352': ('205', [('BIRMINGHAM', '35203'), ('BIRMINGHAM', '35205'),
                    ('BIRMINGHAM', '35209')]),
    '358': ('205', [('HUNTSVILLE', '35801'), ('HUNTSVILLE', '35806'),
                    ('HUNTSVILLE', '35816')]),
    '366': ('205', [('MOBILE', '36602'), ('MOBILE', '36608')]),
    '370': ('615', [('BRENTWOOD', '37027'), ('CLARKSVILLE', '37040'), ('FRANKLIN', '37064')]),
    '372': ('615', [('NASHVILLE', '37203'), ('NASHVILLE', '37212')]),
    '373': ('615', [('CLEVELAND', '37311'), ('SEWANEE', '37375')]),
    '374': ('615', [('CHATTANOOGA', '37402'), ('CHATTANOOGA', '37411')]),
    '395': ('601', [('GULFPORT', '39501'), ('BILOXI', '39530')]),
    '402': ('502', [('LOUISVILLE', '40202'), ('LOUISVILLE', '40204'),
                    ('LOUISVILLE', '40205')]),
    '420': ('502', [('PADUCAH', '42001'), ('MURRAY', '42071')]),
    '430': ('614', [('DELAWARE', '43015'), ('NEWARK', '43055'), ('WESTERVILLE', '43081')]),
    '432': ('614', [('COLUMBUS', '43201'), ('COLUMBUS', '43210'), ('COLUMBUS', '43214')]),
    '440': ('216', [('ELYRIA', '44035'), ('MENTOR', '44060'), ('OBERLIN', '44074')]),
    '442': ('216', [('CUYAHOGA FALLS', '44221'), ('KENT', '44240')]),
    '444': ('216', [('NILES', '44446'), ('WARREN', '44483')]),
    '445': ('216', [('YOUNGSTOWN', '44502'), ('YOUNGSTOWN', '44512')]),
    '451': ('513', [('LOVELAND', '45140'), ('MILFORD', '45150')]),
    '452': ('513', [('CINCINNATI', '45202'), ('CINCINNATI', '45219'),
                    ('CINCINNATI', '45220')]),
    '453': ('513', [('FAIRBORN', '45324'), ('XENIA', '45385'), ('YELLOW SPRINGS', '45387')]),
    '454': ('513', [('DAYTON', '45402'), ('DAYTON', '45419')]),
    '460': ('317', [('ANDERSON', '46012'), ('CARMEL', '46032')]),
    '462': ('317', [('INDIANAPOLIS', '46202'), ('INDIANAPOLIS', '46205'),
                    ('INDIANAPOLIS', '46220')]),
    '473': ('317', [('MUNCIE', '47303'), ('MUNCIE', '47304')]),
    '477': ('812', [('EVANSVILLE', '47708'), ('EVANSVILLE', '47714')]),
    '480': ('313', [('BIRMINGHAM', '48009'), ('ROYAL OAK', '48067'), ('SOUTHFIELD', '48075'),
                    ('TROY', '48083')]),
    '481': ('313', [('ANN ARBOR', '48103'), ('ANN ARBOR', '48104'), ('YPSILANTI', '48197')]),
    '482': ('313', [('DETROIT', '48202'), ('DETROIT', '48221')]),
    '502': ('515', [('NEWTON', '50208'), ('PELLA', '50219'), ('WEST DES MOINES', '50265')]),
    '503': ('515', [('DES MOINES', '50309'), ('DES MOINES', '50312')]),
    '513': ('712', [('SPENCER', '51301'), ('SPIRIT LAKE', '51360')]),
    '531': ('414', [('KENOSHA', '53140'), ('WAUKESHA', '53186')]),
    '532': ('414', [('MILWAUKEE', '53202'), ('MILWAUKEE', '53211')]),
    '535': ('608', [('JANESVILLE', '53545'), ('MIDDLETON', '53562'),
                    ('SUN PRAIRIE', '53590')]),
    '537': ('608', [('MADISON', '53703'), ('MADISON', '53705'), ('MADISON', '53711')]),
    '551': ('612', [('SAINT PAUL', '55104'), ('SAINT PAUL', '55105')]),
    '554': ('612', [('MINNEAPOLIS', '55403'), ('MINNEAPOLIS', '55405'),
                    ('MINNEAPOLIS', '55408'), ('MINNEAPOLIS', '55414')]),
    '598': ('406', [('MISSOULA', '59801'), ('MISSOULA', '59802')]),
    '600': ('708', [('ARLINGTON HEIGHTS', '60004'), ('DES PLAINES', '60016'),
                    ('NORTHBROOK', '60062'), ('PALATINE', '60067'), ('SKOKIE', '60076')]),
    '601': ('708', [('DEKALB', '60115'), ('ELGIN', '60120'), ('LOMBARD', '60148'),
                    ('WHEATON', '60187')]),
    '602': ('708', [('EVANSTON', '60201'), ('EVANSTON', '60202')]),
    '603': ('708', [('OAK PARK', '60302'), ('OAK PARK', '60304')]),
    '604': ('708', [('JOLIET', '60435'), ('OAK LAWN', '60453'), ('PARK FOREST', '60466')]),
    '605': ('708', [('AURORA', '60506'), ('DOWNERS GROVE', '60515'), ('LISLE', '60532'),
                    ('NAPERVILLE', '60540')]),
    '606': ('312', [('CHICAGO', '60601'), ('CHICAGO', '60605'), ('CHICAGO', '60610'),
                    ('CHICAGO', '60613'), ('CHICAGO', '60614'), ('CHICAGO', '60625'),
                    ('CHICAGO', '60640'), ('CHICAGO', '60657')]),
    '611': ('815', [('ROCKFORD', '61101'), ('ROCKFORD', '61107')]),
    '613': ('815', [('LA SALLE', '61301'), ('OTTAWA', '61350')]),
    '618': ('217', [('URBANA', '61801'), ('CHAMPAIGN', '61820')]),
    '622': ('618', [('BELLEVILLE', '62221'), ('COLLINSVILLE', '62234')]),
    '631': ('314', [('SAINT LOUIS', '63104'), ('SAINT LOUIS', '63108'),
                    ('SAINT LOUIS', '63130')]),
    '641': ('816', [('KANSAS CITY', '64111'), ('KANSAS CITY', '64114')]),
    '660': ('913', [('LAWRENCE', '66044'), ('OLATHE', '66061')]),
    '665': ('913', [('MANHATTAN', '66502')]),
    '681': ('402', [('OMAHA', '68102'), ('OMAHA', '68106'), ('OMAHA', '68131')]),
    '701': ('504', [('NEW ORLEANS', '70115'), ('NEW ORLEANS', '70116'),
                    ('NEW ORLEANS', '70118')]),
    '707': ('504', [('DENHAM SPRINGS', '70726'), ('GONZALES', '70737'), ('ZACHARY', '70791')]),
    '730': ('405', [('EDMOND', '73034'), ('NORMAN', '73069')]),
    '741': ('918', [('TULSA', '74104'), ('TULSA', '74135')]),
    '750': ('214', [('GARLAND', '75040'), ('IRVING', '75061'), ('PLANO', '75075'),
                    ('RICHARDSON', '75080')]),
    '752': ('214', [('DALLAS', '75204'), ('DALLAS', '75206'), ('DALLAS', '75214')]),
    '770': ('713', [('HOUSTON', '77002'), ('HOUSTON', '77006'), ('HOUSTON', '77019'),
                    ('HOUSTON', '77098')]),
    '772': ('713', [('HOUSTON', '77210'), ('HOUSTON', '77218'), ('HOUSTON', '77277')]),
    '778': ('409', [('BRYAN', '77801'), ('COLLEGE STATION', '77840')]),
    '787': ('512', [('AUSTIN', '78701'), ('AUSTIN', '78704'), ('AUSTIN', '78705'),
                    ('AUSTIN', '78751')]),
    '799': ('915', [('EL PASO', '79902'), ('EL PASO', '79912')]),
    '800': ('303', [('ARVADA', '80002'), ('AURORA', '80012'), ('WESTMINSTER', '80030')]),
    '802': ('303', [('DENVER', '80203'), ('DENVER', '80206'), ('DENVER', '80210'),
                    ('DENVER', '80218')]),
    '804': ('303', [('GOLDEN', '80401'), ('EVERGREEN', '80439')]),
    '805': ('303', [('LONGMONT', '80501'), ('FORT COLLINS', '80521'), ('LOVELAND', '80537')]),
    '838': ('208', [('MOSCOW', '83843'), ('SANDPOINT', '83864')]),
    '840': ('801', [('BOUNTIFUL', '84010'), ('PARK CITY', '84060'), ('SANDY', '84070')]),
    '850': ('602', [('PHOENIX', '85004'), ('PHOENIX', '85013'), ('PHOENIX', '85018')]),
    '852': ('602', [('MESA', '85201'), ('CHANDLER', '85224'), ('SCOTTSDALE', '85251'),
                    ('TEMPE', '85281')]),
    '856': ('602', [('BISBEE', '85603'), ('SIERRA VISTA', '85635')]),
    '857': ('602', [('TUCSON', '85705'), ('TUCSON', '85716'), ('TUCSON', '85719')]),
    '871': ('505', [('ALBUQUERQUE', '87102'), ('ALBUQUERQUE', '87106'),
                    ('ALBUQUERQUE', '87110')]),
    '875': ('505', [('SANTA FE', '87501'), ('LOS ALAMOS', '87544'), ('TAOS', '87571')]),
    '891': ('702', [('LAS VEGAS', '89101'), ('LAS VEGAS', '89109'), ('LAS VEGAS', '89119')]),
    '900': ('213', [('LOS ANGELES', '90004'), ('LOS ANGELES', '90010'),
                    ('LOS ANGELES', '90024'), ('LOS ANGELES', '90025'),
                    ('LOS ANGELES', '90027'), ('LOS ANGELES', '90028'),
                    ('LOS ANGELES', '90036'), ('LOS ANGELES', '90046'),
                    ('LOS ANGELES', '90064')]),
    '902': ('310', [('BEVERLY HILLS', '90210'), ('CULVER CITY', '90230'), ('MALIBU', '90265'),
                    ('REDONDO BEACH', '90277')]),
    '904': ('310', [('SANTA MONICA', '90401'), ('SANTA MONICA', '90403'),
                    ('SANTA MONICA', '90405')]),
    '906': ('310', [('WHITTIER', '90601'), ('LA HABRA', '90631'), ('NORWALK', '90650')]),
    '907': ('310', [('CERRITOS', '90703'), ('LAKEWOOD', '90712'), ('SAN PEDRO', '90731')]),
    '908': ('310', [('LONG BEACH', '90802'), ('LONG BEACH', '90803'),
                    ('LONG BEACH', '90814')]),
    '910': ('818', [('ALTADENA', '91001'), ('ARCADIA', '91006'), ('MONROVIA', '91016'),
                    ('SOUTH PASADENA', '91030')]),
    '911': ('818', [('PASADENA', '91101'), ('PASADENA', '91104'), ('PASADENA', '91106')]),
    '913': ('818', [('CANOGA PARK', '91303'), ('CHATSWORTH', '91311'), ('NORTHRIDGE', '91324'),
                    ('RESEDA', '91335'), ('WOODLAND HILLS', '91364')]),
    '914': ('818', [('VAN NUYS', '91401'), ('SHERMAN OAKS', '91403'), ('VAN NUYS', '91406')]),
    '916': ('818', [('NORTH HOLLYWOOD', '91601'), ('STUDIO CITY', '91604')]),
    '917': ('714', [('CLAREMONT', '91711'), ('POMONA', '91766'), ('UPLAND', '91786'),
                    ('WEST COVINA', '91790')]),
    '918': ('818', [('ALHAMBRA', '91801'), ('ALHAMBRA', '91803')]),
    '920': ('619', [('CARLSBAD', '92008'), ('EL CAJON', '92020'), ('ENCINITAS', '92024'),
                    ('ESCONDIDO', '92025'), ('LA JOLLA', '92037'), ('OCEANSIDE', '92054')]),
    '921': ('619', [('SAN DIEGO', '92101'), ('SAN DIEGO', '92103'), ('SAN DIEGO', '92104'),
                    ('SAN DIEGO', '92116'), ('SAN DIEGO', '92122')]),
    '924': ('714', [('SAN BERNARDINO', '92404'), ('SAN BERNARDINO', '92407')]),
    '926': ('714', [('COSTA MESA', '92626'), ('HUNTINGTON BEACH', '92647'),
                    ('LAGUNA BEACH', '92651'), ('NEWPORT BEACH', '92660'),
                    ('MISSION VIEJO', '92691')]),
    '940': ('415', [('BURLINGAME', '94010'), ('DALY CITY', '94014'), ('MENLO PARK', '94025'),
                    ('MOUNTAIN VIEW', '94043'), ('REDWOOD CITY', '94061'),
                    ('SUNNYVALE', '94086')]),
    '941': ('415', [('SAN FRANCISCO', '94102'), ('SAN FRANCISCO', '94107'),
                    ('SAN FRANCISCO', '94110'), ('SAN FRANCISCO', '94114'),
                    ('SAN FRANCISCO', '94117'), ('SAN FRANCISCO', '94122'),
                    ('SAN FRANCISCO', '94133')]),
    '943': ('415', [('PALO ALTO', '94301'), ('PALO ALTO', '94306')]),
    '945': ('510', [('ALAMEDA', '94501'), ('CONCORD', '94520'), ('FREMONT', '94536'),
                    ('HAYWARD', '94541'), ('LIVERMORE', '94550'), ('NAPA', '94558'),
                    ('SAN LEANDRO', '94577'), ('WALNUT CREEK', '94596')]),
    '946': ('510', [('OAKLAND', '94609'), ('OAKLAND', '94610'), ('OAKLAND', '94611'),
                    ('OAKLAND', '94618')]),
    '947': ('510', [('BERKELEY', '94702'), ('BERKELEY', '94703'), ('BERKELEY', '94704'),
                    ('BERKELEY', '94705'), ('BERKELEY', '94709')]),
    '949': ('415', [('SAN RAFAEL', '94901'), ('MILL VALLEY', '94941'), ('NOVATO', '94947'),
                    ('PETALUMA', '94952'), ('SAUSALITO', '94965')]),
    '951': ('408', [('SAN JOSE', '95112'), ('SAN JOSE', '95125'), ('SAN JOSE', '95128')]),
    '954': ('707', [('SANTA ROSA', '95404'), ('MENDOCINO', '95460'), ('SEBASTOPOL', '95472'),
                    ('UKIAH', '95482')]),
    '956': ('916', [('CARMICHAEL', '95608'), ('DAVIS', '95616'), ('FAIR OAKS', '95628'),
                    ('FOLSOM', '95630'), ('PLACERVILLE', '95667'), ('ROSEVILLE', '95678')]),
    '959': ('916', [('CHICO', '95926'), ('GRASS VALLEY', '95945'), ('NEVADA CITY', '95959'),
                    ('YUBA CITY', '95991')]),
    '972': ('503', [('PORTLAND', '97202'), ('PORTLAND', '97205'), ('PORTLAND', '97209'),
                    ('PORTLAND', '97212'), ('PORTLAND', '97214'), ('PORTLAND', '97219'),
                    ('PORTLAND', '97232')]),
    '973': ('503', [('SALEM', '97301'), ('ALBANY', '97321'), ('CORVALLIS', '97330')]),
    '974': ('503', [('EUGENE', '97401'), ('EUGENE', '97403'), ('EUGENE', '97405'),
                    ('SPRINGFIELD', '97477')]),
    '975': ('503', [('MEDFORD', '97501'), ('ASHLAND', '97520'), ('GRANTS PASS', '97526')]),
    '981': ('206', [('SEATTLE', '98102'), ('SEATTLE', '98103'), ('SEATTLE', '98105'),
                    ('SEATTLE', '98109'), ('SEATTLE', '98115'), ('SEATTLE', '98122')]),
    '982': ('206', [('EVERETT', '98201'), ('BELLINGHAM', '98225'), ('MOUNT VERNON', '98273')]),
    '983': ('206', [('BREMERTON', '98310'), ('PORT TOWNSEND', '98368'), ('POULSBO', '98370')]),
    '984': ('206', [('TACOMA', '98402'), ('TACOMA', '98403'), ('TACOMA', '98405')]),
}

# Items per SCF. The carried table fixes the totals between its quoted first items:
# MA 1..19, RI..NJ 20..43, NY 44..161 (100 alone 44..116), PA 162..171, DC..NV 172..357,
# CA 358..436, OR 437..454, WA 455..464 (984 the last, alone).
SCF_COUNTS = {
    '010': 1, '012': 2, '016': 2, '018': 3, '021': 7, '022': 2, '023': 2,
    '028': 2, '029': 3, '032': 1, '041': 2, '046': 1, '061': 2, '063': 1, '067': 1, '068': 2,
    '070': 2, '071': 2, '074': 1, '078': 1, '086': 1, '088': 2,
    '100': 73, '101': 4, '102': 1, '103': 2, '105': 3, '109': 2, '110': 2, '111': 2, '112': 6,
    '115': 3, '117': 3, '121': 2, '123': 2, '124': 2, '128': 1, '129': 1, '139': 2, '142': 3,
    '143': 1, '148': 3,
    '168': 1, '172': 1, '176': 1, '180': 1, '190': 2, '191': 3, '193': 1,
    '200': 7,
    '207': 2, '208': 2, '209': 2, '211': 1, '212': 3, '214': 1,
    '223': 3, '234': 1, '235': 2, '236': 1, '241': 1,
    '270': 1, '274': 2, '275': 3, '287': 1,
    '300': 3, '301': 1, '302': 1, '303': 3, '312': 1,
    '323': 1, '324': 1, '326': 2, '327': 2, '328': 2, '333': 2, '334': 2, '335': 1, '338': 1,
    '352': 2, '358': 2, '366': 1,
    '370': 2, '372': 2, '373': 1, '374': 1,
    '395': 1,
    '402': 2, '420': 1,
    '430': 2, '432': 2, '440': 2, '442': 1, '444': 1, '445': 1, '451': 1, '452': 2, '453': 1,
    '454': 2,
    '460': 1, '462': 3, '473': 1, '477': 1,
    '480': 2, '481': 2, '482': 2,
    '502': 1, '503': 2, '513': 1,
    '531': 1, '532': 2, '535': 1, '537': 3,
    '551': 2, '554': 3,
    '598': 1,
    '600': 2, '601': 2, '602': 1, '603': 1, '604': 1, '605': 2, '606': 5, '611': 1, '613': 1,
    '618': 2, '622': 1,
    '631': 3, '641': 2,
    '660': 2, '665': 1,
    '681': 2,
    '701': 3, '707': 1,
    '730': 1, '741': 2,
    '750': 2, '752': 3, '770': 3, '772': 1, '778': 1, '787': 3, '799': 1,
    '800': 1, '802': 3, '804': 1, '805': 2,
    '838': 1,
    '840': 1,
    '850': 2, '852': 2, '856': 1, '857': 2,
    '871': 2, '875': 1,
    '891': 2,
    '900': 7, '902': 3, '904': 3, '906': 1, '907': 2, '908': 2, '910': 2, '911': 3, '913': 4,
    '914': 2, '916': 2, '917': 3, '918': 1, '920': 3, '921': 4, '924': 1, '926': 3, '940': 3,
    '941': 7, '943': 2, '945': 4, '946': 3, '947': 4, '949': 2, '951': 3, '954': 2, '956': 2,
    '959': 1,
    '972': 9, '973': 3, '974': 4, '975': 2,
    '981': 6, '982': 2, '983': 1, '984': 1,
}

COUNTRY_COUNTS = {
    'AUSTRALIA': 13, 'BULGARIA': 1, 'CANADA': 22, 'HOLLAND': 3, 'NEW ZEALAND': 4,
    'NORWAY': 2, 'POLAND': 2, 'UNITED KINGDOM': 27, 'USSR': 1,
}

# Foreign towns: the postal line as the country writes it, and the phone prefix (Canada:
# its area code, since it shares the North American numbering).
FOREIGN_PLACES = {
    'AUSTRALIA': [('CARLTON VIC 3053', '+61 3'), ('FITZROY VIC 3065', '+61 3'),
                  ('ST KILDA VIC 3182', '+61 3'), ('BRUNSWICK VIC 3056', '+61 3'),
                  ('GLEBE NSW 2037', '+61 2'), ('NEWTOWN NSW 2042', '+61 2'),
                  ('FORTITUDE VALLEY QLD 4006', '+61 7'), ('NORTH PERTH WA 6006', '+61 9'),
                  ('NORTH ADELAIDE SA 5006', '+61 8'), ('BRADDON ACT 2612', '+61 6')],
    'BULGARIA': [('1000 SOFIA', '+359 2')],
    'CANADA': [('TORONTO, ONTARIO  M5T 1R5', '416'), ('TORONTO, ONTARIO  M4Y 2B4', '416'),
               ('OTTAWA, ONTARIO  K1N 6N5', '613'), ('HAMILTON, ONTARIO  L8P 4R5', '416'),
               ('LONDON, ONTARIO  N6A 3K7', '519'), ('KITCHENER, ONTARIO  N2H 3Y4', '519'),
               ('MONTREAL, QUEBEC  H2X 3V8', '514'), ('QUEBEC, QUEBEC  G1R 4P5', '418'),
               ('WINNIPEG, MANITOBA  R3C 2E6', '204'), ('REGINA, SASKATCHEWAN  S4P 3Y2', '306'),
               ('SASKATOON, SASKATCHEWAN  S7K 1J5', '306'), ('CALGARY, ALBERTA  T2P 2M5', '403'),
               ('EDMONTON, ALBERTA  T6E 2G4', '403'), ('VANCOUVER, BC  V6B 3K9', '604'),
               ('VICTORIA, BC  V8W 1P6', '604'), ('HALIFAX, NOVA SCOTIA  B3J 2K9', '902')],
    'HOLLAND': [('1017 CG AMSTERDAM', '+31 20'), ('2511 CV DEN HAAG', '+31 70'),
                ('3512 JE UTRECHT', '+31 30'), ('3011 AA ROTTERDAM', '+31 10')],
    'NEW ZEALAND': [('WELLINGTON', '+64 4'), ('AUCKLAND 1', '+64 9'),
                    ('CHRISTCHURCH', '+64 3'), ('DUNEDIN', '+64 3')],
    'NORWAY': [('0130 OSLO 1', '+47 2'), ('5001 BERGEN', '+47 5'), ('7001 TRONDHEIM', '+47 7')],
    'POLAND': [('80-952 GDANSK', '+48 58'), ('00-950 WARSZAWA', '+48 22'),
               ('30-001 KRAKOW', '+48 12')],
    'UNITED KINGDOM': [
        ('LONDON N4 2QT', '+44 71'), ('LONDON NW1 8AB', '+44 71'), ('LONDON SE1 7PB', '+44 71'),
        ('LONDON W11 2DH', '+44 71'), ('LONDON E17 4JU', '+44 81'),
        ('BIRMINGHAM B13 9AH', '+44 21'), ('MANCHESTER M14 5RT', '+44 61'),
        ('LEEDS LS6 1BN', '+44 532'), ('GLASGOW G12 8QQ', '+44 41'),
        ('EDINBURGH EH9 1SL', '+44 31'), ('BRISTOL BS8 1TH', '+44 272'),
        ('CARDIFF CF2 4BN', '+44 222'), ('LIVERPOOL L17 8UG', '+44 51'),
        ('SHEFFIELD S10 2TN', '+44 742'), ('NOTTINGHAM NG7 2RD', '+44 602'),
        ('CAMBRIDGE CB1 2LG', '+44 223'), ('OXFORD OX4 1BS', '+44 865'),
        ('BRIGHTON BN1 4GH', '+44 273'), ('READING RG1 5AQ', '+44 734'),
        ('BELFAST BT7 1NN', '+44 232'), ('NEWCASTLE UPON TYNE NE2 4AB', '+44 91'),
        ('YORK YO1 2HB', '+44 904')],
    'USSR': [('MOSCOW 117334', '+7 095')],
}

# Words a place lends to the names of its clubs and conventions.
STATE_PLACES = {
    'MA': ['NEW ENGLAND', 'BAY STATE'], 'RI': ['RHODE ISLAND', 'NARRAGANSETT'],
    'NH': ['GRANITE STATE'], 'ME': ['DOWNEAST'], 'CT': ['CONNECTICUT', 'NUTMEG'],
    'NJ': ['GARDEN STATE', 'JERSEY'], 'NY': ['EMPIRE STATE', 'HUDSON VALLEY'],
    'PA': ['KEYSTONE', 'DELAWARE VALLEY'], 'DC': ['CAPITAL', 'POTOMAC'],
    'MD': ['CHESAPEAKE'], 'VA': ['OLD DOMINION', 'TIDEWATER'], 'NC': ['PIEDMONT', 'CAROLINA'],
    'GA': ['PEACHTREE', 'GEORGIA'], 'FL': ['SUNSHINE STATE', 'GULF COAST'],
    'AL': ['ALABAMA', 'DIXIE'], 'TN': ['VOLUNTEER STATE'], 'MS': ['MAGNOLIA'],
    'KY': ['BLUEGRASS'], 'OH': ['BUCKEYE', 'OHIO VALLEY'], 'IN': ['HOOSIER'],
    'MI': ['GREAT LAKES', 'WOLVERINE'], 'IA': ['HAWKEYE'], 'WI': ['BADGER'],
    'MN': ['NORTH STAR'], 'MT': ['BIG SKY'], 'IL': ['PRAIRIE STATE'], 'MO': ['GATEWAY'],
    'KS': ['JAYHAWK', 'SUNFLOWER'], 'NE': ['CORNHUSKER'], 'LA': ['BAYOU'],
    'OK': ['SOONER'], 'TX': ['LONE STAR'], 'CO': ['ROCKY MOUNTAIN', 'FRONT RANGE'],
    'ID': ['PALOUSE'], 'UT': ['WASATCH'], 'AZ': ['SONORAN', 'DESERT'],
    'NM': ['RIO GRANDE', 'ENCHANTMENT'], 'NV': ['SILVER STATE', 'MOJAVE'],
    'CA': ['GOLDEN STATE', 'PACIFIC'], 'OR': ['CASCADE', 'WILLAMETTE'],
    'WA': ['PUGET SOUND', 'EVERGREEN'],
}
COUNTRY_PLACES = {
    'AUSTRALIA': ['AUSTRALIAN', 'SOUTHERN CROSS', 'OUTBACK'], 'BULGARIA': ['BALKAN'],
    'CANADA': ['CANADIAN', 'MAPLE LEAF', 'NORTHERN LIGHTS'], 'HOLLAND': ['DUTCH'],
    'NEW ZEALAND': ['KIWI'], 'NORWAY': ['NORDIC'], 'POLAND': ['POLISH'],
    'UNITED KINGDOM': ['BRITISH', 'ALBION'], 'USSR': ['SOVIET'],
}

# ---------------------------------------------------------------------------------------
# Names. How many names begin with each key of the name-prefix table: the carried table
# quotes some positions (see NAME_POSITIONS); the counts between them are spread here.

KEY_COUNTS = dict(pair.split(':') for pair in """
AB:1 AC:2 AD:2 AF:2 AG:2 AL:6 AM:4 AN:5 AR:6 AS:5 AT:3 AU:3 AV:3 BA:7 BE:6 BL:5 BO:7 BR:6
BU:3 CA:8 CE:3 CH:6 CI:3 CL:4 CO:23 CR:5 DA:6 DC:1 DE:4 DI:3 DM:1 DO:3 DR:6 DU:2 EC:2 ED:2
EI:1 EL:3 EM:2 EP:1 ES:3 ET:1 EV:3 F:1 FA:8 FE:3 FI:5 FL:3 FO:5 FR:5 FU:2 GA:9 GD:1 GE:2
GI:2 GL:2 GO:3 GR:6 GU:2 HA:5 HE:4 HO:3 I-:1 IN:5 JO:4 JW:1 KA:3 KE:3 KI:3 KL:1 KN:2 KO:2
KR:2 KU:1 L:1 LA:4 LE:4 LI:4 LO:4 LU:2 MA:11 MC:4 ME:3 MG:1 MI:5 MO:5 MU:2 MY:3 NE:7 NI:3
NO:4 NY:1 OD:2 OF:1 OG:1 OK:1 ON:1 OR:4 OS:1 OT:2 OU:2 OV:1 PA:4 PE:3 PH:3 PI:2 PL:3 PO:3
PR:4 PU:2 QU:2 RA:4 RE:3 RI:3 RO:5 RU:2 RY:1 SA:5 SC:7 SE:5 SF:7 SH:4 SI:4 SL:2 SM:5 SN:2
SO:3 SP:6 ST:10 SU:3 SW:2 SY:1 TA:3 TE:4 TH:12 TI:3 TO:3 TR:4 TS:1 TU:1 TW:2 UN:3 UR:1
V-:1 VA:2 VE:2 VI:3 VO:2 WA:3 WE:3 WH:3 WI:3 WO:3 WR:2 WS:1 WY:1 X-:1 YA:1 YO:2 ZB:1 ZE:1
""".split())
KEY_COUNTS = {k: int(v) for k, v in KEY_COUNTS.items()}


def table(text):
    """'KEY: A, B, C' lines into {KEY: [A, B, C]}."""
    out, key = {}, None
    for line in text.strip().splitlines():
        if line.startswith(' '):  # a long list goes on on the next line
            rest = line
        else:
            key, _, rest = line.partition(':')
            key = key.strip()
        out.setdefault(key, []).extend(w.strip() for w in rest.split(',') if w.strip())
    return out


# Words that organisations are named after, by the key their names begin with.
WORDS = table("""
AB: ABYSS, ABRAXAS, ABBEY, ABSINTHE
AC: ACORN, ACHERON, ACME, ACROPOLIS
AD: ADVENT, ADAMANT, ADRIFT
AF: AFTERWORLD, AFTERLIGHT, AFTERGLOW
AG: AGATE, AGELESS, AGINCOURT
AL: ALIEN, ALCHEMY, ALTAIR, ALBION, ALDEBARAN, ALPHA CENTAURI, ALTERNATE WORLDS, ALCOVE
AM: AMBER, AMULET, AMETHYST, AMPERSAND, AMPHORA
AN: ANDROMEDA, ANVIL, ANCIENT LIGHT, ANTARES, ANOMALY, ANGEL FIRE, ANKH
AR: ARCANA, ARGO, ARCTURUS, ARMADA, ARTIFACT, ARROWHEAD, ARGONAUT
AS: ASTRAL, ASTEROID, ASHWOOD, ASPEN, ASGARD, ASTROLABE
AT: ATLANTIS, ATOMIC, ATHENA, ATTIC
AU: AURORA, AUTUMN MOON, AUGUR, AURICLE
AV: AVALANCHE, AVATAR, AVIARY
BA: BASILISK, BANSHEE, BARD, BARBICAN, BAYOU, BASTION, BACK ISSUE, BALLAD
BE: BEACON, BELLWETHER, BEYOND, BESTIARY, BERYL, BELFRY
BL: BLACKTHORN, BLUE MOON, BLADE, BLAZE, BLUE PLANET
BO: BOOKWORM, BOREALIS, BOUNDLESS, BONEYARD, BOTTLED LIGHTNING, BOLT, BOOK BARN
BR: BRIMSTONE, BRAMBLE, BRASS DRAGON, BRIDGEWAY, BROWNIE, BRAZEN HEAD
BU: BUGBEAR, BURROW, BUTTERFLY, BUBBLE
CA: CASTLE, CAULDRON, CARAVAN, CANYON, CATACOMB, CAPRICORN, CARBON, CAROUSEL, CAMEO
CE: CENTAUR, CELESTIAL, CERBERUS, CEDAR
CH: CHIMERA, CHRONOS, CHARM, CHALICE, CHAOS, CHANGELING, CHESHIRE
CI: CITADEL, CIRCLE, CINDER, CIPHER
CL: CLOCKWORK, CLOUDCASTLE, CLOVER, CLAN, CLIFFHANGER
CO: COBALT, COMET, CORONA, COSMOS, COSMIC, CONJURE, COPPER, CORAL, COVEN, COUNTERPOINT,
    COMPASS, CORSAIR, CONDOR, COLOSSUS, CONTINUUM, CONCLAVE, CONFLUX, CONSTELLATION,
    COYOTE, CORNERSTONE, COUNTDOWN, CONUNDRUM, CORRIDOR, COLD IRON, COMPANION
CR: CRYSTAL, CRESCENT, CROSSROADS, CRIMSON, CRYPT, CRUCIBLE
DA: DAWN, DARKSTAR, DAEDALUS, DAYBREAK, DAGGER, DAMSELFLY, DAYDREAM
DC: DC AREA
DE: DEEP SPACE, DELTA, DESTINY, DERVISH, DESERT STAR
DI: DIMENSION, DIAMOND, DIRIGIBLE, DISTANT SUNS
DM: DMZ
DO: DOOMSDAY, DOPPELGANGER, DORIAN, DOMINION
DR: DRAGON, DREAM, DRUID, DRAKE, DRIFTWOOD, DROID, DRAGONFLY, DREAMWEAVER
DU: DUNGEON, DUSK, DUSTY SHELF
EC: ECHO, ECLIPTIC, ECLAT
ED: EDGE, EDEN, EDDA
EI: EIDOLON, EIGHTH DAY
EL: ELDRITCH, ELFIN, ELSEWHERE, ELYSIUM, ELDER
EM: EMERALD, EMBER, EMPYREAN
EP: EPOCH, EPILOGUE
ES: ESCAPE, ESOTERIC, ESCHER, ESPER
ET: ETHER, ETERNITY
EV: EVENT HORIZON, EVERGREEN, EVENSONG, EVERMORE
F: F & M
FA: FAERIE, FALCON, FAR STAR, FABLE, FATHOM, FANFARE, FALLING STAR, FAMILIAR
FE: FENRIS, FERN, FELLOWSHIP, FEATHER
FI: FIREBIRD, FIREDRAKE, FIRST CONTACT, FINAL FRONTIER, FIFTH DIMENSION, FIRESIDE
FL: FLYING SAUCER, FLAME, FLUX, FLIGHT
FO: FORBIDDEN ZONE, FORGE, FOXFIRE, FORTUNE, FOLKLORE, FOURTH DIMENSION
FR: FRONTIER, FROST GIANT, FRACTAL, FREEFALL, FRIGATE, FRINGE
FU: FUTURE TENSE, FUSION, FUNHOUSE
GA: GALAXY, GALACTIC, GARGOYLE, GATEWAY, GAMBIT, GALLEON, GANYMEDE, GASLIGHT, GALLOWS HILL
GD: GDANSK
GE: GEMINI, GENESIS, GEODE
GI: GIANT STEP, GIZMO, GILDED, GINGERBREAD
GL: GLYPH, GLOBE, GLIMMER, GLASS
GO: GOBLIN, GOLEM, GOTHIC, GOLDEN AGE
GR: GRYPHON, GRAVITY, GREEN MAN, GRIMOIRE, GRAIL, GREY WOLF
GU: GUARDIAN, GULLIVER, GUILDHALL
HA: HALO, HARBINGER, HAVEN, HAUNTED, HARVEST MOON, HALCYON
HE: HELIX, HERALD, HEARTH, HERMIT, HEXAGON
HO: HORIZON, HOBGOBLIN, HOLLOW HILL, HOURGLASS
I-: I-95
IN: INFINITY, INKWELL, INTERSTELLAR, INFERNO, INKLING
JO: JOURNEY, JOVIAN, JOKER, JONQUIL
JW: JWR
KA: KALEIDOSCOPE, KARMA, KAZOO, KASBAH
KE: KEEP, KESTREL, KEYSTONE, KELPIE
KI: KINGDOM, KINDRED, KITE
KL: KLAXON
KN: KNIGHT, KNOTWORK
KO: KOBOLD, KODIAK
KR: KRAKEN, KRONOS
KU: KUMQUAT
L: L & L
LA: LABYRINTH, LANTERN, LAGRANGE, LARK
LE: LEGEND, LEVIATHAN, LEPRECHAUN, LEGACY, LEY LINE
LI: LIGHTSPEED, LIMBO, LIBRA, LIGHTHOUSE, LIMERICK
LO: LOST WORLDS, LODESTAR, LOKI, LOTUS, LONGSHIP
LU: LUNAR, LUMINOUS, LUNA
MA: MAGIC, MAELSTROM, MAGUS, MANTICORE, MARAUDER, MARTIAN, MAVERICK, MAZE, MASQUE,
    MANDRAKE, MARIGOLD, MAGPIE
MC: MCGUFFIN, MCCOY
ME: MERLIN, METEOR, MERMAID, MERCURY, MEDUSA
MG: MG
MI: MIDNIGHT, MIRAGE, MINOTAUR, MISTY, MIRROR, MIDSUMMER
MO: MONOLITH, MOTHERSHIP, MONSTER, MOONBEAM, MOTLEY
MU: MUTANT, MUSE, MUSHROOM
MY: MYTH, MYSTIC, MYRIAD, MYTHWEAVER
NE: NEBULA, NEUTRON, NEXUS, NETHER, NECROMANCER, NEPTUNE, NEON, NEW MOON
NI: NIGHTFALL, NIMBUS, NINTH WAVE, NIGHTHAWK
NO: NOVA, NORTHWIND, NOMAD, NORTHERN LIGHTS
NY: NYX
OD: ODDITY
OF: OFFWORLD
OG: OGHAM
OK: OKAPI
ON: ONYX
OR: ORBIT, ORACLE, ORION, ORCHID
OS: OSIRIS
OT: OTHERWORLD, OTTER
OU: OUTPOST, OUTLANDS, OUTER RIM
OV: OVERWORLD
PA: PARALLAX, PARADOX, PANDORA, PANTHEON, PAGAN, PAPYRUS
PE: PEGASUS, PENDRAGON, PERSEUS, PENNYWHISTLE
PH: PHOENIX, PHANTOM, PHASER, PHILTER
PI: PIXIE, PINNACLE, PIPER
PL: PLANET X, PLASMA, PLATINUM, PLEIADES
PO: PORTAL, POLARIS, POTION, POCKET UNIVERSE
PR: PRISM, PROMETHEUS, PROPHECY, PROTEUS, PROXIMA
PU: PULSAR, PULP, PUCK
QU: QUEST, QUILL
RA: RAVEN, RAINBOW, RAGNAROK, RAINMAKER
RE: RENAISSANCE, REALM, REDSHIFT, RELIC
RI: RIFT, RIDDLE, RIPTIDE, RIMROCK
RO: ROCKET, ROBOT, ROGUE, RONIN, ROSEWOOD
RU: RUNE, RUBY, RUSTY ROBOT
RY: RYEGATE
SA: SAGA, SATURN, SALAMANDER, SANDSTORM, SAPPHIRE, SARGASSO
SC: SCIENCE FICTION, SCARAB, SCEPTER, SCROLL, SCRIVENER, SCARLET, SCI-FI
SE: SERPENT, SENTINEL, SEVENTH MOON, SELENE, SEEKER
SF: SF CONNECTION, SF HORIZONS, SF NEXUS, SF LINES, SF WAVE, SF FRONTIERS, SF ECHOES
SH: SHADOW, SHAMAN, SHAPESHIFTER, SHARDS, SHIPWRECK
SI: SIREN, SIGIL, SINGULARITY, SIXTH SENSE
SL: SLIPSTREAM, SLEIGHT OF HAND
SN: SNOWFLAKE, SNOWFALL, SNOWBOUND
SO: SORCERER, SOLSTICE, SONGBIRD
SP: SPECTRUM, SPHINX, SPELLBOUND, SPIRAL, SPACEPORT, SPECTER
ST: STARSHIP, STARDUST, STELLAR, STONEHENGE, STORM, STRANGE, STARFIRE, STARWIND,
    STEAMWORKS, STARGAZER
SU: SUPERNOVA, SUNSPOT, SUMMERLAND, SUNDIAL
SW: SWORD, SWAN, SWAMP
SY: SYZYGY, SYLPH
TA: TALISMAN, TAROT, TANGENT, TACHYON, TAPESTRY
TE: TESSERACT, TEMPEST, TELEPORT, TERMINUS
TH: THUNDERBIRD, THRESHOLD, THORN, THISTLE, THEBES, THRONE, THIRD EYE, THORNWOOD
TI: TIME, TITAN, TIMBERWOLF, TIDEPOOL
TO: TOMORROW, TOME, TOTEM, TOADSTOOL
TR: TRIDENT, TROLL, TRANSIT, TRILOBITE, TREASURE
TS: TSUNAMI
TU: TUNDRA
TW: TWILIGHT, TWIN STAR
UN: UNICORN, UNIVERSE, UNDERWORLD, UNKNOWN, UNDERTOW
UR: URSA
V-: V-2
VA: VALHALLA, VAMPIRE, VANGUARD
VE: VESPER, VERDANT
VI: VISION, VISTA, VIVID, VIOLET
VO: VORTEX, VOYAGER, VOODOO
WA: WARP, WANDERER, WARLOCK, WATERSHED
WE: WEREWOLF, WEIRD, WESTWIND, WELLSPRING
WH: WHIRLWIND, WHISPERING, WHIMSY, WHITE KNIGHT
WI: WILDFIRE, WINGED, WINDSONG, WISHBONE
WO: WORMHOLE, WONDER, WOLF, WOODSMOKE
WR: WRAITH, WREN
WS: WSFX
WY: WYVERN
X-: X-RAY
YA: YARROW, YARDARM
YO: YONDER, YOUNGBLOOD
ZB: ZBIK
ZE: ZENITH, ZEPHYR
""")

# Surnames for people, by key. Keys without any only name organisations.
SURNAMES = table("""
AB: ABBOTT
AC: ACKLEY, ACOSTA
AD: ADAMS, ADLER
AF: AFFLECK
AG: AGNEW
AL: ALLEN, ALVAREZ, ALDRIDGE
AM: AMES, AMBROSE
AN: ANDERSON, ANDREWS
AR: ARMSTRONG, ARNOLD
AS: ASHBY, ASHTON
AT: ATKINS, ATWATER
AU: AUSTIN, AUBREY
AV: AVERY
BA: BAKER, BARNES, BARTLETT
BE: BECKER, BENNETT, BELL
BL: BLAKE, BLAIR
BO: BOWMAN, BOYD
BR: BROOKS, BRADLEY, BROWN
BU: BURKE, BUTLER
CA: CARTER, CARSON, CALLAHAN
CE: CECIL
CH: CHANDLER, CHAPMAN, CHEN
CI: CIMINO
CL: CLARK, CLAYTON
CO: COLLINS, COOPER, COLE, CONNOR
CR: CRAWFORD, CROSS
DA: DAVIS, DALTON
DE: DEAN, DELGADO
DI: DIXON, DILLON
DO: DOYLE, DONOVAN
DR: DRAKE, DRISCOLL
DU: DUNCAN, DUNN
EC: ECKERT
ED: EDWARDS
EI: EICHER
EL: ELLIOTT, ELLIS
EM: EMERSON
EP: EPSTEIN
ES: ESPOSITO
ET: ETHERIDGE
EV: EVANS
FA: FARRELL, FAULKNER
FE: FERGUSON, FENWICK
FI: FISHER, FINCH
FL: FLEMING, FLYNN
FO: FOSTER, FORD
FR: FRANKLIN, FRASER
FU: FULLER
GA: GARDNER, GARCIA
GE: GENTRY
GI: GILBERT, GILES
GL: GLOVER
GO: GORDON, GOODWIN
GR: GRANT, GREENE
GU: GUTHRIE
HA: HARRIS, HALE, HAYES
HE: HENDERSON, HERNANDEZ
HO: HOLLAND, HOWARD
IN: INGRAM
JO: JOHNSON, JONES
KA: KANE, KAPLAN
KE: KELLER, KENNEDY
KI: KINCAID, KIMURA
KL: KLEIN
KN: KNOWLES
KO: KOWALSKI
KR: KRAMER
KU: KUBIAK
LA: LAMBERT, LANE
LE: LEWIS, LEONARD
LI: LINDQVIST, LIN
LO: LOGAN, LOWE
LU: LUCAS, LUNDGREN
MA: MARSH, MARTIN, MASON
MC: MCALLISTER, MCBRIDE, MCCORMICK, MCGRATH
ME: MEADOWS
MI: MILLER, MITCHELL
MO: MORGAN, MOORE
MU: MURPHY
MY: MYERS
NE: NELSON, NEWMAN
NI: NICHOLS
NO: NOLAN, NORRIS
OD: ODELL
OG: OGDEN
OR: ORTIZ
OS: OSBORNE
OT: OTIS
OU: OUELLETTE
OV: OVERTON
PA: PARKER, PATEL
PE: PETERSON, PERRY
PH: PHILLIPS
PI: PIERCE
PL: PLUMMER
PO: PORTER, POWELL
PR: PRICE, PRESCOTT
PU: PUTNAM
QU: QUINN
RA: RAMSEY, RANDALL
RE: REED, REYES
RI: RICHARDS, RIVERA
RO: ROBERTS, ROSS
RU: RUSSELL
SA: SANDERS, SAWYER
SC: SCOTT, SCHMIDT
SE: SEXTON
SH: SHAW, SHEPARD
SI: SIMMONS
SL: SLATER
SO: SOMMERS
SP: SPENCER
ST: STEVENS, STONE
SU: SULLIVAN
SW: SWANSON
SY: SYKES
TA: TAYLOR
TE: TERRY
TH: THOMPSON, THORNE
TI: TILLMAN
TO: TOWNSEND
TR: TRAVIS
TU: TURNER
TW: TWEED
UN: UNDERWOOD
UR: URBAN
VA: VAUGHN
VE: VEGA
VI: VINCENT
VO: VOGEL
WA: WALKER, WARD
WE: WEBSTER
WH: WHITE
WI: WILSON, WILLIAMS
WO: WOOD
WR: WRIGHT
WY: WYATT
YA: YATES
YO: YOUNG, YORK
ZE: ZELLER
""")

GIVEN = """ALAN ANNA BARBARA BRIAN CAROL CHARLES DAVID DEBORAH DIANE DONALD DOROTHY EDWARD
ELIZABETH FRANK GARY GEORGE GLENN HELEN JAMES JANET JEFFREY JOAN KAREN KENNETH LAURA LINDA
MARGARET MARK MARTHA MICHAEL NANCY PATRICIA PAUL PETER RICHARD ROBERT ROSE RUTH SANDRA
STEVEN SUSAN THOMAS VICTORIA WENDY WILLIAM""".split()

# Name patterns by kind of organisation; {W} is the word.
PATTERNS = {
    'CON': ['{W}CON', '{W}CON', '{W}CON', '{W} SF CONVENTION', '{W} FANTASY CONVENTION',
            '{W} GAMING CONVENTION', '{W} MEDIA CONVENTION', '{W}FEST', '{W} SF FESTIVAL',
            '{W} RELAXACON', '{W} WRITERS CONFERENCE', '{W} FANTASY FAIR'],
    'CLUB': ['{W} SF SOCIETY', '{W} SCIENCE FICTION CLUB', '{W} FANTASY GUILD',
             '{W} SF ASSOCIATION', '{W} FAN CLUB', '{W} READERS CIRCLE', '{W} SF LEAGUE',
             '{W} WRITERS GROUP', '{W} FILK CIRCLE', '{W} GAMING SOCIETY',
             '{W} SPACE SOCIETY', '{W} FANTASY FELLOWSHIP'],
    'MAG': ['{W} MAGAZINE', '{W} QUARTERLY', '{W} REVIEW', '{W} FANZINE', '{W} NEWSLETTER',
            '{W} DIGEST', '{W} JOURNAL', '{W} CHRONICLE', '{W} GAZETTE', '{W} BULLETIN',
            '{W} MONTHLY', '{W} TALES'],
    'PUB': ['{W} PRESS', '{W} PRESS', '{W} BOOKS', '{W} PUBLICATIONS', '{W} PUBLISHING',
            '{W} HOUSE', '{W} EDITIONS'],
    'STORE': ['{W} BOOKS', '{W} BOOKSHOP', '{W} BOOKSTORE', '{W} BOOK EMPORIUM',
              '{W} BOOKS & COMICS', '{W} READING ROOM', '{W} BOOK NOOK'],
    'DEALER': ['{W} COLLECTIBLES', '{W} RARE BOOKS', '{W} BOOK SERVICE', '{W} ENTERPRISES',
               '{W} TRADING CO', '{W} BOOK SEARCH', '{W} PAPERBACKS', '{W} USED BOOKS'],
    'ART': ['{W} STUDIO', '{W} GALLERY', '{W} ARTWORKS', '{W} ILLUSTRATION', '{W} DESIGNS'],
}
PATTERNS['PERSON'] = PATTERNS['CLUB']  # only used if a person item falls back to a group
LONG_PATTERN = '{W} SCIENCE FICTION AND FANTASY APPRECIATION SOCIETY'

# ---------------------------------------------------------------------------------------
# Kinds of item, and the keywords they carry.

# Every item of a kind carries its kind's keyword.
CORE = {'CON': 'CONVENTION', 'MAG': 'PUBLICATION', 'PUB': 'PUBLISHER',
        'STORE': 'BOOKSTORE', 'DEALER': 'DEALER', 'ART': 'ART'}

# Items whose keywords the carried keyword table names one by one: every keyword with one
# or two items, every first item. (kind, keywords, name or None for a made-up one).
SPECIALS = {
    1: ('CON', 'CONVENTION PR', 'NEW ENGLAND SF CONVENTION'),
    3: ('CLUB', 'PR SMALL-PRESS', 'PAPER MOON SMALL PRESS COOPERATIVE'),
    4: ('CLUB', 'CALENDAR PR', 'NORTHEAST CONVENTION CALENDAR/THE'),
    5: ('MAG', 'MAGAZINE MARKET PR PUBLICATION VIP', 'FAR HORIZONS MAGAZINE'),
    6: ('PUB', 'MARKET PR PUBLISHER', None),
    10: ('ART', 'ART MUSIC PR', 'HARPER/LYNN'),
    11: ('CLUB', 'GAY PR', 'LAVENDER DRAGON SF SOCIETY'),
    12: ('PUB', 'BOOK-PUBLISHER MARKET PR PUBLISHER', None),
    22: ('PERSON', 'EDITOR PR VIP', None),
    28: ('DEALER', 'CATALOG DEALER', None),
    32: ('ART', 'ART ART-PR GALLERY PR PR-ART', 'GRYPHON GALLERY/THE'),
    33: ('PUB', 'LOBBYING-GUIDE PR PRESS PUBLISHER', 'ORBITAL FRONTIER PRESS'),
    40: ('STORE', '-1 BOOKSTORE', None),
    42: ('DEALER', 'BOOKSELLER CATALOG DEALER MAIL-ORDER', None),
    48: ('STORE', 'BOOKSTORE COMICS', None),
    50: ('PUB', 'HUMAN-POTENTIAL-MOVEMENT PUBLISHER', 'INNER SPACE PRESS'),
    74: ('ART', 'ART CA', 'CARTOON ARTS AGENCY'),
    87: ('MAG', 'MAGAZINE PR PUBLICATION SCIENCE', 'QUASAR SCIENCE REVIEW'),
    98: ('CLUB', 'BOOK-PR POLITICAL-PR PR', 'RAMPART PUBLICITY ASSOCIATES'),
    126: ('MAG', 'MARKET POETRY PUBLICATION SMALL-PRESS', 'STARLIGHT VERSE QUARTERLY'),
    129: ('PERSON', 'WRITER', None),
    144: ('CLUB', 'BOOK-CLUB', 'MOONSTONE BOOK CLUB'),
    147: ('PERSON', 'AUTHOR PR VIP', None),
    155: ('PUB', 'AUDIOTAPES CATALOG', 'ECHO CHAMBER AUDIO THEATRE'),
    172: ('PUB', 'PR VIDEO', 'CAPITOL VIDEO PRODUCTIONS'),
    180: ('STORE', 'BOOKSTORE FANTASY OCCULTISM', 'CRESCENT MOON OCCULT BOOKS'),
    198: ('CLUB', 'AT ECOLOGY POLITICAL PR', 'GREEN PLANET ALTERNATIVES'),
    212: ('CLUB', 'LESBIAN PR', 'AMAZON WOMEN SF COLLECTIVE'),
    244: ('PUB', 'HUMAN-POTENTIAL-MOVEMENT PUBLISHER', 'EVOLVING MIND PRESS'),
    291: ('PUB', 'CATALOG GAME-SOFTWARE SOFTWARE', 'PIXEL DRAGON SOFTWARE'),
    293: ('PUB', 'FILM FILM-PR PR PR-FILM', 'SILVER SCREEN PUBLICITY'),
    294: ('CLUB', 'FILM', 'FANTASTIC FILM SOCIETY'),
    305: ('PERSON', 'PR REVIEWER/SMALL-PRESS SMALL-PRESS-REVIEWER', None),
    311: ('PUB', 'BOARDGAMES CATALOG GAMES PLAY-BY-MAIL-GAMES ROLE-PLAYING-GAMES',
          'TWIN MOONS GAMES'),
    327: ('DEALER', 'CATALOG DEALER MAIL-ORDER PLASTIC-MODELS', 'KITBASH MODEL SUPPLY'),
    332: ('PUB', 'PORNOGRAPHY PUBLISHER', 'VELVET NIGHTS PRESS'),
    347: ('CLUB', 'PR THEATER', 'ODYSSEY STAGE COMPANY'),
    355: ('CLUB', 'AT ECOLOGY PR', 'TERRA NOVA TECHNOLOGY GROUP'),
    356: ('ART', 'ART FRACTALS', 'MANDELBROT DREAMS STUDIO'),
    362: ('CLUB', 'F&V PR', 'NOCTURNE VAMPIRE SOCIETY'),
    372: ('DEALER', 'BOOKS DEALER JAPANIMATION VIDEO', 'ROCKET PUNCH VIDEO'),
    384: ('DEALER', 'AUDIOTAPES BOOKS-ON-TAPE CATALOG MAIL-ORDER', 'SPOKEN WORLDS AUDIO'),
    398: ('DEALER', 'COSTUMES MAIL-ORDER', 'MASQUERADE COSTUME WORKS'),
    401: ('PUB', 'AMIGA DUNGEONS&DRAGONS GAMES IBM SOFTWARE', 'WIZARDWARE SOFTWARE'),
    402: ('DEALER', 'CATALOG MOVIES/OLD OLD-MOVIES TV VIDEO', 'TIMELESS TELEVISION ARCHIVE'),
    404: ('PERSON', 'PR REVIEWER/SMALL-PRESS SMALL-PRESS-REVIEWER', None),
    408: ('CLUB', 'PR PUBLISHERS', 'PACIFIC SF PUBLISHERS ASSOCIATION'),
    413: ('ART', 'ART GRAPHICS', 'VECTOR GRAPHICS STUDIO'),
    419: ('MAG', 'DIRECTORY FAN-DIRECTORY PUBLICATION', 'FANDOM DIRECTORY/THE'),
    420: ('PERSON', 'MAIL-ORDER OSWIN-T-GRALE-BOOKS', 'GRALE/OSWIN T'),
    435: ('PERSON', 'NEBULA-JURY VIP', None),
    446: ('PUB', 'CATALOG MAIL-ORDER SOFTWARE', 'CASCADE SOFTWORKS'),
    454: ('CLUB', 'LIBRARY', 'SOUTHERN OREGON SF LIBRARY'),
    457: ('DEALER', 'CATALOG DEALER WEIRD-STUFF!', 'ODDITORIUM/THE'),
    463: ('DEALER', 'BOOKSELLER MAIL-ORDER SURVIVALIST-BOOKS', 'LAST OUTPOST BOOKS'),
    528: ('DEALER', 'BOOK-DISTRIBUTOR CATALOG DISTRIBUTOR/BOOK', 'ALBION BOOK DISTRIBUTORS'),
}

# Phone marks of some special items: (CS) customer service, (TS) technical support,
# (BBS) a bulletin board. '' is a plain number.
SPECIAL_PHONES = {
    291: ['', 'CS', 'TS'],
    401: ['', 'CS', 'TS', 'BBS'],
    446: ['', 'TS', 'BBS'],
    311: ['', 'CS'],
    384: ['', 'CS'],
    528: [''],
}

# Items whose kind and name are fixed but whose keywords follow the rules: (where, kind,
# name, town). 'where' is ('scf', code) or ('country', name): the first free item there;
# a foreign item can be moved to the town its name speaks of.
PINNED = [
    (('country', 'BULGARIA'), 'CLUB', 'SOFIA SF CLUB', None),
    (('country', 'POLAND'), 'CLUB', 'GDANSK FANTASY CLUB', '80-952 GDANSK'),
    (('country', 'POLAND'), 'PERSON', 'ZBIKOWSKI/JAN', '30-001 KRAKOW'),
    (('country', 'USSR'), 'PERSON', 'DMITRIEV/SERGEI', None),
    (('country', 'UNITED KINGDOM'), 'PERSON', 'SMYTHE/NIGEL', None),
    (('country', 'UNITED KINGDOM'), 'CLUB', 'YORKSHIRE SF SOCIETY', 'YORK YO1 2HB'),
    (('country', 'NORWAY'), 'CLUB', 'OSLO SF SOCIETY', '0130 OSLO 1'),
    (('country', 'AUSTRALIA'), 'CLUB', 'KOALA SF CLUB', None),
    (('scf', '200'), 'CLUB', 'DC AREA SF READERS', None),
    (('scf', '730'), 'CLUB', 'OKIE SF SOCIETY', None),
    (('scf', '061'), 'CLUB', 'YANKEE SF ASSOCIATION', None),
    (('scf', '303'), 'CLUB', 'KUDZU SF SOCIETY', None),
    (('scf', '191'), 'CLUB', 'I-95 FANTASY FELLOWSHIP', None),
    (('scf', '212'), 'CLUB', 'WSFX RADIO SF HOUR', None),
    (('scf', '480'), 'DEALER', 'MG BOOK SERVICE', None),
    (('scf', '752'), 'DEALER', 'JWR ENTERPRISES', None),
    (('scf', '100'), 'PERSON', 'SMITH/JOHN', None),
    (('scf', '941'), 'ART', 'SMITH/ZOE', None),
    (('scf', '606'), 'PERSON', 'SMITH/MARY', None),
    (('scf', '972'), 'MAG', 'SMOKE AND MIRRORS FANZINE', None),
    (('scf', '481'), 'PERSON', 'SNOW/ELLEN', None),
    (('scf', '787'), 'PERSON', 'RYAN/KATHLEEN', None),
]

# How many of the remaining items are of each kind.
KIND_QUOTA = {'CON': 145, 'MAG': 70, 'PUB': 80, 'STORE': 28, 'DEALER': 28, 'ART': 9,
              'CLUB': 80, 'PERSON': 43}

# Weights of the kinds by place: New York publishing, fandom abroad, the rest.
KIND_WEIGHTS = {
    'manhattan': {'PUB': 6, 'MAG': 4, 'CON': 0.4, 'CLUB': 0.4, 'PERSON': 1.5, 'STORE': 1,
                  'DEALER': 1, 'ART': 1.5},
    'foreign': {'CON': 4, 'CLUB': 4, 'MAG': 2, 'PUB': 1.2, 'STORE': 1, 'DEALER': 1,
                'PERSON': 0.8, 'ART': 0.5},
    'other': {'CON': 3, 'CLUB': 2, 'MAG': 1.2, 'PUB': 0.8, 'STORE': 1, 'DEALER': 1,
              'PERSON': 1, 'ART': 0.3},
}

# Keywords given to some items beyond the fixed ones: (keyword, weight by kind). How many
# follows from the carried table. Each list draws from items after the keyword's first.
OPTIONAL = [
    ('PUBLISHER', {'MAG': 1}),
    ('MAGAZINE', {'MAG': 1}),
    ('MARKET', {'MAG': 3, 'PUB': 1.5}),
    ('SMALL-PRESS', {'MAG': 2, 'PUB': 2}),
    ('PR', {'CON': 5, 'MAG': 4, 'PUB': 3, 'CLUB': 3, 'PERSON': 2, 'ART': 3, 'STORE': 1,
            'DEALER': 0.5}),
    ('CALENDAR', {'CLUB': 3, 'CON': 2, 'MAG': 1}),
    ('CATALOG', {'DEALER': 3, 'STORE': 2, 'PUB': 1}),
    ('MAIL-ORDER', {'DEALER': 3, 'STORE': 2}),
    ('BOOKSELLER', {'DEALER': 3, 'STORE': 1}),
    ('VIP', {'PERSON': 6, 'CON': 1, 'PUB': 1, 'MAG': 1}),
    ('EDITOR', {'PERSON': 1}),
    ('BOOK-PUBLISHER', {'PUB': 1}),
    ('BOOK-PR', {'PUB': 1}),
    ('ART-PR', {'ART': 1}),
    ('GALLERY', {'ART': 1}),
    ('-1', {'STORE': 1}),
    ('COMICS', {'STORE': 2, 'DEALER': 1}),
    ('ECOLOGY', {'CLUB': 1}),
    ('MUSIC', {'PERSON': 1, 'CLUB': 1, 'ART': 1}),
    ('POETRY', {'MAG': 1}),
    ('PRESS', {'PUB': 1}),
]
# Two keywords that name the same items.
SAME_ITEMS = {'PR-ART': 'ART-PR'}

# A few items are made to overflow the 11 x 44 ITEM box.
TALL_ITEMS = 5          # more than 11 lines
LONG_NAME_ITEMS = 3     # a name over 44 characters

STREET_WORDS = """ELM OAK MAPLE CEDAR WILLOW BIRCH CHESTNUT WALNUT HICKORY SYCAMORE HIGHLAND
LAKEVIEW HILLCREST RIVERSIDE PARK MILL ORCHARD MEADOW SUNSET PROSPECT CENTRAL UNION FRANKLIN
WASHINGTON LINCOLN JEFFERSON MADISON MONROE SPRING MAIN HARBOR COLLEGE SCHOOL CHURCH PINE
LAUREL ASH POPLAR FOREST GROVE VALLEY RIDGE SUMMIT ORBIT COMET STARLIGHT MOONBEAM LANTERN
GALAXY NEBULA ROCKET""".split()
STREET_KINDS = ['STREET', 'AVENUE', 'ROAD', 'LANE', 'DRIVE', 'BOULEVARD', 'WAY', 'COURT',
                'PLACE', 'TERRACE']
UK_STREET_KINDS = ['ROAD', 'STREET', 'GARDENS', 'CRESCENT', 'CLOSE', 'LANE', 'GROVE']
DUTCH_STREETS = ['KERKSTRAAT', 'MOLENSTRAAT', 'LINDENGRACHT', 'BLOEMSTRAAT', 'NIEUWEWEG']
POLISH_STREETS = ['UL DLUGA', 'UL OGRODOWA', 'UL LESNA', 'UL SLONECZNA']
BALKAN_STREETS = ['UL ZORNITSA', 'UL VITOSHA PLANINA', 'UL STARA REKA']
NORSE_STREETS = ['KIRKEGATA', 'STORGATA', 'SKOGVEIEN']
RUSSIAN_STREETS = ['UL LESNAYA', 'UL SADOVAYA', 'UL ZVEZDNAYA']
UK_STREET_WORDS = """ALBERT VICTORIA CHURCH STATION QUEENS KINGS MANOR ABBEY GROSVENOR
MILTON BEDFORD CAVENDISH WINDSOR PRIORY BEECH HIGH MARKET""".split()
# Lines that run over the ITEM box's width, and the kinds of item that have them.
LONG_ADDRESS_LINES = [
    ('C/O DEPARTMENT OF ENGLISH AND COMPARATIVE LITERATURE', ('CLUB', 'MAG')),
    ('ATTN MEMBERSHIP SECRETARY AND CONVENTION REGISTRATIONS', ('CON',)),
    ('STUDENT ACTIVITIES CENTER, SCIENCE FICTION ROOM 214B', ('CLUB',)),
]


# ---------------------------------------------------------------------------------------

def key_of(name):
    """The name-prefix key a name files under: its first two characters, a trailing blank
    dropped."""
    return name[:2].rstrip(' ') if len(name) >= 2 else name


def keyword_sizes():
    """How many items each keyword names, as the carried table fixes it."""
    sizes = {}
    starts = sorted((rest, kw) for kw, _, rest in KEYWORD_ROWS if rest > 0)
    for kw, _, rest in KEYWORD_ROWS:
        if rest == 0:
            sizes[kw] = 1
        elif rest < 0:
            sizes[kw] = 2
    for n, (start, kw) in enumerate(starts):
        if n + 1 < len(starts):
            sizes[kw] = 1 + starts[n + 1][0] - start
        else:
            sizes[kw] = VIP_ITEMS
    return sizes


FIRST_ITEM = {kw: first for kw, first, _ in KEYWORD_ROWS}


def build_locations(rng):
    """Item number -> its place, in stored order."""
    state_of, state = {}, None
    for code in GEO_CODES:
        if len(code) == 2:
            state = code
        elif len(code) == 3:
            state_of[code] = state
    locs = [None]
    for code in GEO_CODES:
        if len(code) == 3:
            area, places = SCF_PLACES[code]
            order = rng.shuffle(list(places))
            picks = [order[n % len(order)] for n in range(SCF_COUNTS[code])]
            for city, zipcode in sorted(picks, key=lambda p: p[1]):
                locs.append({'kind': 'US', 'state': state_of[code], 'scf': code,
                             'city': city, 'zip': zipcode, 'area': area})
        elif len(code) > 3:
            order = rng.shuffle(list(FOREIGN_PLACES[code]))
            for n in range(COUNTRY_COUNTS[code]):
                town, prefix = order[n % len(order)]
                locs.append({'kind': 'FOREIGN', 'country': code, 'town': town,
                             'prefix': prefix})
    assert len(locs) - 1 == ITEM_COUNT, len(locs) - 1
    return locs


def place_class(loc):
    if loc['kind'] == 'FOREIGN':
        return 'foreign'
    return 'manhattan' if loc['scf'] in ('100', '101', '102') else 'other'


def resolve_pins(locs):
    """Item number -> (kind, name) for the pinned items."""
    pins = {}
    for (field, value), kind, name, town in PINNED:
        spots = [i for i in range(1, ITEM_COUNT + 1) if locs[i].get(field) == value]
        free = [i for i in spots if i not in SPECIALS and i not in pins
                and (kind not in CORE or i > FIRST_ITEM[CORE[kind]])]
        assert free, name
        pins[free[0]] = (kind, name)
        if town:
            loc = locs[free[0]]
            loc['town'], loc['prefix'] = next(
                p for p in FOREIGN_PLACES[loc['country']] if p[0] == town)
    return pins


def assign_kinds(rng, locs, pins):
    kinds = {i: SPECIALS[i][0] for i in SPECIALS}
    quota = dict(KIND_QUOTA)
    for i, (kind, _) in pins.items():
        kinds[i] = kind
        quota[kind] -= 1
    free = [i for i in range(1, ITEM_COUNT + 1) if i not in kinds]
    assert sum(quota.values()) == len(free), (sum(quota.values()), len(free))
    # The first items can only be of kinds whose keyword has begun; settle them first.
    early = [i for i in free if i <= FIRST_ITEM['BOOKSTORE']]
    late = rng.shuffle([i for i in free if i > FIRST_ITEM['BOOKSTORE']])
    for i in early + late:
        weights = KIND_WEIGHTS[place_class(locs[i])]
        options = [(k, weights[k] * quota[k]) for k in quota
                   if quota[k] > 0 and (k not in CORE or i > FIRST_ITEM[CORE[k]])]
        kind = rng.weighted(options)
        kinds[i] = kind
        quota[kind] -= 1
    assert all(v == 0 for v in quota.values()), quota
    return kinds


def assign_keywords(rng, kinds):
    sizes = keyword_sizes()
    kws = {i: {'DB'} for i in range(1, ITEM_COUNT + 1)}
    for i, (_, words, _) in SPECIALS.items():
        kws[i].update(words.split())
    for i, kind in kinds.items():
        if i not in SPECIALS and kind in CORE:
            kws[i].add(CORE[kind])

    def have(kw):
        return sum(1 for i in kws if kw in kws[i])

    for kw, weights in OPTIONAL:
        need = sizes[kw] - have(kw)
        assert need >= 0, (kw, need)
        candidates = [i for i in kws if i not in SPECIALS and i > FIRST_ITEM[kw]
                      and kw not in kws[i]]
        for i in rng.sample_weighted(candidates, lambda i: weights.get(kinds[i], 0), need):
            kws[i].add(kw)
    for kw, like in SAME_ITEMS.items():
        for i in kws:
            if like in kws[i]:
                kws[i].add(kw)
    for kw, size in sizes.items():
        assert have(kw) == size, (kw, have(kw), size)
    return kws


def place_words(loc):
    if loc['kind'] == 'FOREIGN':
        words = list(COUNTRY_PLACES[loc['country']])
        town = loc['town'].split(',')[0]
        town = ' '.join(w for w in town.split() if w.isalpha() and len(w) > 2
                        and w not in ('VIC', 'NSW', 'QLD', 'ACT', 'UPON', 'TYNE'))
        if town:
            words.append(town)
        return words
    return [loc['city']] + STATE_PLACES[loc['state']]


class Names:
    """Hands out distinct names, none the beginning of another, within the key counts."""

    def __init__(self, rng):
        self.rng = rng
        self.left = dict(KEY_COUNTS)
        self.taken = []
        self.word_uses = {}

    def fits(self, name):
        return (name not in self.taken and self.left.get(key_of(name), 0) > 0
                and not any(t.startswith(name) or name.startswith(t) for t in self.taken))

    def take(self, name):
        assert self.fits(name), name
        self.left[key_of(name)] -= 1
        self.taken.append(name)
        return name

    def org(self, word, kind, long_name=False):
        """A name for an organisation of this kind after this word, or None."""
        patterns = [LONG_PATTERN] if long_name else list(PATTERNS[kind])
        self.rng.shuffle(patterns)
        for pattern in patterns:
            glued = pattern[3:4] != ' '  # '{W}CON', '{W}FEST'
            if glued and not (word.isalpha() and len(word) >= 4):
                continue  # 'DEEP SPACECON', 'MGCON' read badly
            if (word.startswith('SF ') or 'SCIENCE' in word) and (
                    ' SF ' in pattern or 'SCIENCE' in pattern or 'FANTASY' in pattern):
                continue
            name = pattern.replace('{W}', word)
            if (not long_name and not glued and not word.startswith('THE ')
                    and self.rng.chance(0.06)):
                name += '/THE'
            if self.fits(name):
                return name
        return None

    def person(self, key):
        for _ in range(200):
            given = self.rng.choice(GIVEN)
            if self.rng.chance(0.2):
                given += ' ' + chr(ord('A') + self.rng.below(26))
            name = self.rng.choice(SURNAMES[key]) + '/' + given
            if self.fits(name):
                return name
        return None

    def generic_org(self, key, kind, long_name=False):
        for _ in range(200):
            if key == 'TH' and self.rng.chance(0.35):
                other = self.rng.choice([k for k in WORDS if len(WORDS[k]) > 2])
                word = 'THE ' + self.rng.choice(WORDS[other])
            else:
                words = [w for w in WORDS[key] if not long_name or (w.isalpha() and len(w) >= 6)]
                low = min(self.word_uses.get(w, 0) for w in words)
                word = self.rng.choice([w for w in words if self.word_uses.get(w, 0) == low])
            name = self.org(word, kind, long_name)
            if name:
                self.word_uses[word] = self.word_uses.get(word, 0) + 1
                return name
        raise SystemExit('make_sample: no free name for key %s (%s)' % (key, kind))


def assign_names(rng, locs, kinds, pins):
    names = {}
    pool = Names(rng)
    for i, (_, _, name) in SPECIALS.items():
        if name:
            names[i] = pool.take(name)
    for i, (_, name) in pins.items():
        names[i] = pool.take(name)

    unnamed = [i for i in range(1, ITEM_COUNT + 1) if i not in names]
    person = {i: kinds[i] == 'PERSON' or (kinds[i] == 'DEALER' and rng.chance(0.3))
              or (kinds[i] == 'ART' and rng.chance(0.6)) for i in unnamed}
    long_names = set(rng.shuffle([i for i in unnamed if kinds[i] == 'CLUB'])[:LONG_NAME_ITEMS])

    # Clubs and conventions often carry the name of their town or region.
    for i in rng.shuffle(list(unnamed)):
        if person[i] or i in long_names:
            continue
        share = {'CON': 0.5, 'CLUB': 0.5, 'MAG': 0.15, 'STORE': 0.2}.get(kinds[i], 0)
        if not rng.chance(share):
            continue
        for word in rng.shuffle(place_words(locs[i])):
            name = pool.org(word, kinds[i])
            if name:
                names[i] = pool.take(name)
                break

    # Every other item takes the next free key: people only where there are surnames.
    slots = []
    for key in NAME_KEYS:
        slots += [key] * pool.left[key]
    rng.shuffle(slots)
    rest = [i for i in unnamed if i not in names]
    people = [i for i in rest if person[i]]
    others = [i for i in rest if not person[i]]
    assert len(slots) == len(rest), (len(slots), len(rest))
    for i in people:
        at = next(n for n, k in enumerate(slots) if k in SURNAMES)
        key = slots.pop(at)
        names[i] = pool.take(pool.person(key))
    # Long names only where the word leaves room for them to run over the box.
    for i in sorted(others, key=lambda i: i not in long_names):
        at = 0
        if i in long_names:
            at = next(n for n, k in enumerate(slots)
                      if any(w.isalpha() and len(w) >= 6 for w in WORDS[k]))
        key = slots.pop(at)
        names[i] = pool.take(pool.generic_org(key, kinds[i], i in long_names))
    assert not slots and all(v == 0 for v in pool.left.values())
    return names


# ---------------------------------------------------------------------------------------
# Addresses and phones.

def ordinal(n):
    return '%d%s' % (n, 'TH' if 10 <= n % 100 <= 20 else
                     {1: 'ST', 2: 'ND', 3: 'RD'}.get(n % 10, 'TH'))


def street(rng, words=STREET_WORDS, kinds=STREET_KINDS):
    return '%d %s %s' % (rng.below(9800) + 12, rng.choice(words), rng.choice(kinds))


def manhattan_street(rng):
    if rng.chance(0.5):
        return '%d %s AVENUE' % (rng.below(1400) + 100,
                                 rng.choice(['FIFTH', 'MADISON', 'PARK', 'LEXINGTON', 'THIRD',
                                             'SIXTH', 'SEVENTH', 'AMSTERDAM', 'COLUMBUS']))
    if rng.chance(0.15):
        return '%d BROADWAY' % (rng.below(2400) + 100)
    return '%d %s %s STREET' % (rng.below(400) + 10, rng.choice(['EAST', 'WEST']),
                                ordinal(rng.below(90) + 4))


# Countries where a club's mail goes to a member's home, English style.
CARE_OF_COUNTRIES = ('UNITED KINGDOM', 'AUSTRALIA', 'CANADA', 'NEW ZEALAND')


def care_of(rng):
    key = rng.choice(sorted(SURNAMES))
    return 'C/O %s %s' % (rng.choice(GIVEN), rng.choice(SURNAMES[key]))


def po_box(rng, country='US'):
    n = rng.below(9900) + 10
    return {'HOLLAND': 'POSTBUS %d' % n, 'NORWAY': 'POSTBOKS %d' % n,
            'POLAND': 'SKR POCZT %d' % n}.get(country, 'P O BOX %d' % n)


def us_lines(rng, kind, loc):
    r = rng.unit()
    if loc['scf'] in ('100', '101', '102') and not (kind in ('CON', 'CLUB', 'MAG') and r < 0.4):
        first = manhattan_street(rng)
        if kind in ('PUB', 'MAG', 'DEALER', 'ART') and rng.chance(0.7):
            return [first, rng.choice(['SUITE %d' % (rng.below(30) * 100 + 101),
                                       '%s FLOOR' % ordinal(rng.below(30) + 4)])]
        if kind == 'PERSON' and rng.chance(0.6):
            return [first, 'APT %d%s' % (rng.below(20) + 1, rng.choice('ABCDEF'))]
        return [first]
    if kind == 'CON':
        return [po_box(rng)] if r < 0.7 else [care_of(rng), street(rng)]
    if kind == 'CLUB':
        if r < 0.4:
            return [care_of(rng), street(rng)]
        return [po_box(rng)] if r < 0.8 else [street(rng)]
    if kind == 'MAG':
        return [po_box(rng)] if r < 0.5 else [street(rng)] + (
            ['SUITE %d' % (rng.below(400) + 100)] if rng.chance(0.2) else [])
    if kind == 'PUB':
        return [street(rng)] + (['SUITE %d' % (rng.below(900) + 100)] if r < 0.4 else [])
    if kind == 'DEALER':
        return [po_box(rng)] if r < 0.5 else [street(rng)]
    if kind == 'ART':
        return [street(rng)] + (['STUDIO %d' % (rng.below(30) + 1)] if r < 0.3 else [])
    if kind == 'PERSON':
        return [street(rng)] + (['APT %d' % (rng.below(40) + 1)] if r < 0.3 else [])
    return [street(rng)]


def foreign_lines(rng, kind, loc):
    country, town = loc['country'], loc['town']
    n = rng.below(180) + 2
    boxed = kind in ('CON', 'CLUB', 'MAG', 'DEALER') and rng.chance(0.5)
    if country == 'UNITED KINGDOM':
        first = po_box(rng) if boxed else '%d %s %s' % (n, rng.choice(UK_STREET_WORDS),
                                                      rng.choice(UK_STREET_KINDS))
    elif country in ('AUSTRALIA', 'CANADA', 'NEW ZEALAND'):
        first = po_box(rng, country) if boxed else '%d %s STREET' % (
            n, rng.choice(STREET_WORDS))
    elif country == 'HOLLAND':
        first = po_box(rng, country) if boxed else '%s %d' % (rng.choice(DUTCH_STREETS), n)
    elif country == 'NORWAY':
        first = po_box(rng, country) if boxed else '%s %d' % (rng.choice(NORSE_STREETS), n)
    elif country == 'POLAND':
        first = '%s %d' % (rng.choice(POLISH_STREETS), n)
    elif country == 'BULGARIA':
        first = '%s %d' % (rng.choice(BALKAN_STREETS), n)
    else:
        first = '%s %d' % (rng.choice(RUSSIAN_STREETS), n)
    lines = [first]
    if kind == 'CLUB' and country in CARE_OF_COUNTRIES and rng.chance(0.3):
        lines.insert(0, care_of(rng))
    return lines + [town]


def phone_number(rng, loc, mark=''):
    digits = '01%02d' % rng.below(100)
    if loc['kind'] == 'US' or loc['country'] == 'CANADA':
        area = loc['area'] if loc['kind'] == 'US' else loc['prefix']
        if mark == 'CS' and loc['kind'] == 'US' and rng.chance(0.6):
            area = '800'
        number = '(%s) 555-%s' % (area, digits)
    else:
        number = '%s 555 %s' % (loc['prefix'], digits)
    return number + (' (%s)' % mark if mark else '')


def phone_marks(rng, kind):
    """The marks of an item's phone lines, one per line."""
    r = rng.unit()
    if kind == 'CON':
        marks = [] if r < 0.35 else [''] if r < 0.9 else ['', '']
    elif kind == 'CLUB':
        marks = [] if r < 0.3 else [''] if r < 0.9 else ['', 'BBS']
    elif kind == 'MAG':
        marks = [] if r < 0.3 else [''] if r < 0.8 else ['', 'BBS']
    elif kind == 'PUB':
        marks = [''] if r < 0.55 else ['', 'CS'] if r < 0.95 else ['', 'CS', 'TS']
    elif kind in ('STORE', 'DEALER'):
        marks = [''] if r < 0.75 else ['', 'CS'] if r < 0.95 else ['', '']
    elif kind == 'ART':
        marks = [''] if r < 0.8 else []
    else:
        marks = [] if r < 0.4 else ['']
    return marks


def wrap_keywords(words):
    lines, line = [], ''
    for w in words:
        if line and len(line) + 1 + len(w) > BOX_WIDTH:
            lines.append(line)
            line = w
        else:
            line = w if not line else line + ' ' + w
    return lines + [line]


def line_count(item):
    address = 1 + len(item['lines']) + (1 if item['loc'] else 0)
    phones = (1 + len(item['phones'])) if item['phones'] else 0
    return address + phones + 1 + len(wrap_keywords(item['keywords']))


def build_items(rng, locs, kinds, kws, names):
    items = [None]
    for i in range(1, ITEM_COUNT + 1):
        loc, kind = locs[i], kinds[i]
        lines = us_lines(rng, kind, loc) if loc['kind'] == 'US' else foreign_lines(rng, kind, loc)
        marks = SPECIAL_PHONES.get(i) or phone_marks(rng, kind)
        items.append({'name': names[i], 'lines': lines, 'loc': loc, 'kind': kind,
                      'phones': [phone_number(rng, loc, m) for m in marks],
                      'keywords': sorted(kws[i], key=lambda w: w.encode('ascii'))})

    # A few items run over the ITEM box, so that cutting shows: long address lines, and
    # items with an attention line, a second address line and several numbers.
    ordinary = [i for i in range(2, ITEM_COUNT + 1) if i not in SPECIALS]
    rng.shuffle(ordinary)
    used = set()
    for line, fit_kinds in LONG_ADDRESS_LINES:
        i = next(i for i in ordinary if i not in used and kinds[i] in fit_kinds
                 and locs[i]['kind'] == 'US'
                 and not any(x.startswith('C/O') for x in items[i]['lines']))
        items[i]['lines'].insert(0, line)
        used.add(i)
    tall = [i for i in ordinary if i not in used and kinds[i] in ('PUB', 'MAG', 'CON', 'CLUB')]
    for i in tall[:TALL_ITEMS]:
        item = items[i]
        extra = ['ATTN ' + rng.choice({'PUB': ['ORDERS', 'SUBMISSIONS', 'EDITORIAL OFFICE'],
                                       'MAG': ['SUBMISSIONS', 'SUBSCRIPTIONS'],
                                       'CON': ['REGISTRATION', 'DEALERS ROOM'],
                                       'CLUB': ['MEMBERSHIP']}[kinds[i]])]
        if not any(x.startswith('C/O') for x in item['lines']):
            extra.append(care_of(rng))
        item['lines'][:0] = extra
        marks = ['', 'CS', 'CS'] if kinds[i] in ('PUB', 'MAG') else ['', '', 'BBS']
        while line_count(item) <= BOX_LINES:
            item['phones'].append(phone_number(rng, item['loc'], rng.choice(marks)))
    return items


def render(items):
    out = ['# The sample edition of the KVMR directory, in the edition source format',
           '# (editions/FORMAT.md). Invented contents: names, street addresses and 555-01xx',
           '# phone numbers are fictional; states, ZIP prefixes, cities and countries are real.',
           '# Written by tools/make_sample.py; proved by tools/check_sample.py. Do not edit by',
           '# hand: change the generator and run both again.',
           '']
    for n, item in enumerate(items[1:], 1):
        out.append('# %d' % n)
        out.append('item')
        out.append('name: ' + item['name'])
        out += ['line: ' + line for line in item['lines']]
        loc = item['loc']
        if loc['kind'] == 'US':
            out += ['city: ' + loc['city'], 'state: ' + loc['state'], 'zip: ' + loc['zip']]
        else:
            out.append('country: ' + loc['country'])
        out += ['phone: ' + p for p in item['phones']]
        out.append('keywords: ' + ' '.join(item['keywords']))
        out.append('end')
        out.append('')
    return '\n'.join(out)


def self_check():
    """The generator's own tables must add up before any data is made from them."""
    total = sum(KEY_COUNTS.values())
    assert total == ITEM_COUNT, total
    assert sorted(KEY_COUNTS) == sorted(NAME_KEYS)
    position = 1
    for key in NAME_KEYS:
        if key in NAME_POSITIONS:
            assert NAME_POSITIONS[key] == position, (key, position)
        position += KEY_COUNTS[key]
    for key, words in WORDS.items():
        assert all(key_of(w + ' X') == key for w in words), key
    for key, names in SURNAMES.items():
        assert all(key_of(s) == key for s in names), key
    assert sum(SCF_COUNTS.values()) + sum(COUNTRY_COUNTS.values()) == ITEM_COUNT
    assert sum(KIND_QUOTA.values()) + len(SPECIALS) == ITEM_COUNT


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument('--out', default=os.path.join(root, 'editions', 'sample', 'items.txt'))
    args = parser.parse_args()
    self_check()
    rng = Rng(SEED)
    locs = build_locations(rng)
    pins = resolve_pins(locs)
    kinds = assign_kinds(rng, locs, pins)
    kws = assign_keywords(rng, kinds)
    names = assign_names(rng, locs, kinds, pins)
    items = build_items(rng, locs, kinds, kws, names)
    text = render(items)
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    with open(args.out, 'w', encoding='ascii', newline='\n') as f:
        f.write(text)
    print('make_sample: wrote %d items to %s' % (len(items) - 1, args.out))


if __name__ == '__main__':
    main()
