"""Expected alarms of generated reminder rules, computed with dateutil's rrule.

Reads one rule a line from the file named first and writes, for each, its
first alarms and the catch-up answer at a chosen "now" to the file named
second. Local times that the clocks skip move on by the gap; repeated ones
take their first instance; the advance notice is taken off each due time
(minutes and hours as elapsed time, days, weeks and months of 30 days as
calendar days at the same clock time).

Input fields, separated by blanks:
  id zone startY startM startD hour minute pattern interval weekdayMask
  monthMode dayOfMonth month0 ordinal ordinalDay endKind endCount
  endY endM endD noticeAmount noticeUnit nowY nowM nowD nowH nowMin
Output: id|alarm;alarm;...|catch-up   where catch-up is "P time" (the latest
alarm before now), "U time" (none before now: the first not before it) or
"N".
"""
import sys
from datetime import datetime, timedelta, timezone

from dateutil import rrule, tz

ALARMS = 10
# dateutil reads only the zone files' transitions, which end in 2037; later
# years are left out on both sides.
LAST_YEAR = 2036
WEEKDAYS = [rrule.SU, rrule.MO, rrule.TU, rrule.WE, rrule.TH, rrule.FR, rrule.SA]
MAX_DAYS = [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]


def resolve(naive, zone):
    aware = naive.replace(tzinfo=zone, fold=0)
    if not tz.datetime_exists(aware):
        aware = tz.resolve_imaginary(aware)
    return aware


def alarm_of(due, zone, amount, unit):
    if unit in (2, 3, 4):
        days = amount * {2: 1, 3: 7, 4: 30}[unit]
        return resolve(due - timedelta(days=days), zone)
    seconds = amount * (3600 if unit == 1 else 60)
    instant = resolve(due, zone).astimezone(timezone.utc) - timedelta(seconds=seconds)
    return instant.astimezone(zone)


def by_rule(pattern, mask, month_mode, day, month0, ordinal, ordinal_day):
    """The rrule frequency and by-arguments of a rule; None when it names no day."""
    if pattern == 0:
        return rrule.DAILY, {}
    if pattern == 1:
        days = [WEEKDAYS[i] for i in range(7) if mask & (1 << i)]
        return (rrule.WEEKLY, {"byweekday": days, "wkst": rrule.SU}) if days else None
    if pattern not in (2, 3):
        return None
    args = {}
    if pattern == 3:
        args["bymonth"] = month0 + 1
    if month_mode == 0:
        if pattern == 3 and day > MAX_DAYS[month0]:
            return None
        args["bymonthday"] = day
    elif ordinal_day == 7:
        args["bymonthday"] = -1 if ordinal == 4 else ordinal + 1
    else:
        args["byweekday"] = WEEKDAYS[ordinal_day](-1 if ordinal == 4 else ordinal + 1)
    return (rrule.MONTHLY if pattern == 2 else rrule.YEARLY), args


def text(aware):
    return aware.strftime("%Y-%m-%d %H:%M")


def answer(fields):
    ident, zone = fields[0], tz.gettz(fields[1])
    ints = [int(x) for x in fields[2:]]
    (sy, sm, sd, hour, minute, pattern, interval, mask, month_mode, day, month0, ordinal, ordinal_day, end_kind,
     end_count, ey, em, ed, amount, unit, ny, nm, nd, nh, nmin) = ints
    start = datetime(sy, sm, sd, hour, minute)
    now = resolve(datetime(ny, nm, nd, nh, nmin), zone)
    rule = by_rule(pattern, mask, month_mode, day, month0, ordinal, ordinal_day)
    alarms = []
    if rule is not None:
        freq, args = rule
        first = rrule.rrule(freq, dtstart=start, count=1, **args)[0]
        ends = {}
        if end_kind == 1:
            ends["count"] = end_count
        elif end_kind == 2:
            ends["until"] = datetime(ey, em, ed, 23, 59, 59)
        if not (end_kind == 1 and end_count == 0):
            series = rrule.rrule(freq, dtstart=first, interval=max(interval, 1), **args, **ends)
            for due in series:
                alarm = alarm_of(due, zone, amount, unit)
                if alarm.year > LAST_YEAR:
                    break
                alarms.append(alarm)
                if len(alarms) >= ALARMS and alarm >= now:
                    break
    passed = [a for a in alarms if a < now]
    if passed:
        catch_up = "P " + text(passed[-1])
    elif alarms:
        catch_up = "U " + text(alarms[0])

    else:
        catch_up = "N"
    return "%s|%s|%s" % (ident, ";".join(text(a) for a in alarms[:ALARMS]), catch_up)


def main():
    with open(sys.argv[1]) as source, open(sys.argv[2], "w") as target:
        for line in source:
            if line.strip():
                target.write(answer(line.split()) + "\n")


if __name__ == "__main__":
    main()
