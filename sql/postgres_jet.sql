-- vesk_jet version 2
-- Jet's meaning on PostgreSQL: the collations, operators and VBA functions
-- that Jet statements printed for PostgreSQL call, in the schema vesk_jet.
-- The library runs this text in one transaction when the schema's
-- vesk_jet.version() is missing or older than the number on the first line;
-- every statement replaces what an older version made. Raise the number
-- with every change.

CREATE SCHEMA IF NOT EXISTS vesk_jet;

-- Texts compare without regard to letter case, Latin and Cyrillic; accents
-- count, so Ё stays apart from Е. Columns and comparisons use it; LIKE and
-- regular expressions, which a nondeterministic collation refuses, fold with
-- the deterministic one.
CREATE COLLATION IF NOT EXISTS vesk_jet.nocase (provider = icu, locale = 'und-u-ks-level2', deterministic = false);
CREATE COLLATION IF NOT EXISTS vesk_jet.fold (provider = icu, locale = 'und');

-- Yes/No columns: -1 and 0 in a smallint, named so a connection reading the
-- columns' types knows them from other small integers.
DO $$
BEGIN
  IF to_regtype('vesk_jet.yesno') IS NULL THEN
    CREATE DOMAIN vesk_jet.yesno AS smallint;
  END IF;
END $$;

-- A function's text variables take the collation of its arguments, and a
-- column's case-blind one refuses the searches and patterns they serve: they
-- are declared with the plain "C" collation.

-- ---- Jet's text of a value, as '&' and CStr write it ------------------------

CREATE OR REPLACE FUNCTION vesk_jet.text_of(v text) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION vesk_jet.text_of(v bigint) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT v::text $$;
CREATE OR REPLACE FUNCTION vesk_jet.text_of(v integer) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT v::text $$;
CREATE OR REPLACE FUNCTION vesk_jet.text_of(v smallint) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT v::text $$;
-- Fifteen significant digits and the decimal comma, as the workstations write a Double.
CREATE OR REPLACE FUNCTION vesk_jet.text_of(v double precision) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT SET extra_float_digits = 0
  AS $$ SELECT replace(replace(v::text, '.', ','), 'e', 'E') $$;
CREATE OR REPLACE FUNCTION vesk_jet.text_of(v real) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT SET extra_float_digits = 0
  AS $$ SELECT replace(replace(v::text, '.', ','), 'e', 'E') $$;
CREATE OR REPLACE FUNCTION vesk_jet.text_of(v numeric) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT replace(CASE WHEN position('.' IN t) > 0 THEN rtrim(rtrim(t, '0'), '.') ELSE t END, '.', ',')
  FROM (SELECT v::text AS t) s $$;
-- Jet's general date: the date alone at midnight, the time alone on day zero.
CREATE OR REPLACE FUNCTION vesk_jet.text_of(v timestamp) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT CASE WHEN v::time = '00:00' THEN to_char(v, 'DD.MM.YYYY')
              WHEN v::date = DATE '1899-12-30' THEN to_char(v, 'HH24:MI:SS')
              ELSE to_char(v, 'DD.MM.YYYY HH24:MI:SS') END $$;

-- ---- operators ----------------------------------------------------------------

-- a & b: Null counts as an empty text; Null & Null is Null.
CREATE OR REPLACE FUNCTION vesk_jet.cat(a text, b text) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN a IS NULL AND b IS NULL THEN NULL ELSE coalesce(a, '') || coalesce(b, '') END $$;

-- '+' and '-' where the printer did not know both types: texts join, a date
-- and a number are days, two dates differ by days.
CREATE OR REPLACE FUNCTION vesk_jet.add(a text, b text) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT a || b $$;
CREATE OR REPLACE FUNCTION vesk_jet.add(a double precision, b double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT a + b $$;
CREATE OR REPLACE FUNCTION vesk_jet.add(a numeric, b numeric) RETURNS numeric
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT a + b $$;
CREATE OR REPLACE FUNCTION vesk_jet.add(a timestamp, b double precision) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT a + b * interval '1 day' $$;
CREATE OR REPLACE FUNCTION vesk_jet.add(a double precision, b timestamp) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT b + a * interval '1 day' $$;
CREATE OR REPLACE FUNCTION vesk_jet.add(a timestamp, b timestamp) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT b + (a - TIMESTAMP '1899-12-30') $$;
CREATE OR REPLACE FUNCTION vesk_jet.sub(a double precision, b double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT a - b $$;
CREATE OR REPLACE FUNCTION vesk_jet.sub(a numeric, b numeric) RETURNS numeric
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT a - b $$;
CREATE OR REPLACE FUNCTION vesk_jet.sub(a timestamp, b double precision) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT a - b * interval '1 day' $$;
CREATE OR REPLACE FUNCTION vesk_jet.sub(a timestamp, b timestamp) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT extract(epoch FROM a - b)::double precision / 86400 $$;

-- Mod and '\' round their operands to whole numbers (half to even) first; '/' always divides floats.
CREATE OR REPLACE FUNCTION vesk_jet.mod(a double precision, b double precision) RETURNS bigint
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT a::bigint % b::bigint $$;
CREATE OR REPLACE FUNCTION vesk_jet.intdiv(a double precision, b double precision) RETURNS bigint
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT a::bigint / b::bigint $$;
CREATE OR REPLACE FUNCTION vesk_jet.div(a double precision, b double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT a / b $$;
CREATE OR REPLACE FUNCTION vesk_jet.pow(a double precision, b double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT power(a, b) $$;

-- LIKE with Jet's wildcards (%, _, [abc], [a-z], [!abc]; * and ? are plain
-- characters in ANSI-92) as an anchored regular expression over folded texts.
CREATE OR REPLACE FUNCTION vesk_jet.like_regex(pattern text, escape text DEFAULT NULL) RETURNS text
  LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  out text COLLATE "C" := '^';
  i integer := 1;
  n integer := char_length(pattern);
  c text COLLATE "C";
  close integer;
BEGIN
  WHILE i <= n LOOP
    c := substr(pattern, i, 1);
    IF escape IS NOT NULL AND c = escape AND i < n THEN
      i := i + 1;
      out := out || regexp_replace(substr(pattern, i, 1), '([^[:alnum:]_[:space:]])', '\\\1', 'g');
    ELSIF c = '%' THEN
      out := out || '.*';
    ELSIF c = '_' THEN
      out := out || '.';
    ELSIF c = '[' AND strpos(substr(pattern, i + 2), ']') > 0 THEN
      close := i + 1 + strpos(substr(pattern, i + 2), ']');
      c := substr(pattern, i + 1, close - i - 1);
      IF left(c, 1) IN ('!', '^') THEN
        c := '^' || substr(c, 2);
      END IF;
      out := out || '[' || replace(c, '\', '\\') || ']';
      i := close;
    ELSE
      out := out || regexp_replace(c, '([^[:alnum:]_[:space:]])', '\\\1', 'g');
    END IF;
    i := i + 1;
  END LOOP;
  RETURN out || '$';
END $$;

CREATE OR REPLACE FUNCTION vesk_jet.like(v text, pattern text, escape text DEFAULT NULL) RETURNS boolean
  LANGUAGE sql IMMUTABLE AS $$
  SELECT lower(v COLLATE vesk_jet.fold) ~ vesk_jet.like_regex(lower(pattern COLLATE vesk_jet.fold), escape) $$;

-- @@IDENTITY: the last counter value this connection drew, 0 before any.
CREATE OR REPLACE FUNCTION vesk_jet.identity() RETURNS bigint
  LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  RETURN lastval();
EXCEPTION WHEN object_not_in_prerequisite_state THEN
  RETURN 0;
END $$;

-- A counter written explicitly moves the identity past it: Jet's counter
-- continues after the highest value. TG_ARGV[0]: the counter column.
CREATE OR REPLACE FUNCTION vesk_jet.counter_follows() RETURNS trigger
  LANGUAGE plpgsql AS $$
DECLARE
  seq text COLLATE "C" := pg_get_serial_sequence(quote_ident(TG_TABLE_SCHEMA) || '.' || quote_ident(TG_TABLE_NAME), TG_ARGV[0]);
  v bigint := (to_jsonb(NEW) ->> TG_ARGV[0])::bigint;
BEGIN
  IF seq IS NOT NULL AND v IS NOT NULL AND v > coalesce(pg_sequence_last_value(seq::regclass), 0) THEN
    PERFORM setval(seq::regclass, v);
  END IF;
  RETURN NEW;
END $$;

-- ---- choice -------------------------------------------------------------------

-- Nz(currency column, 0): the value and the replacement of compatible types.
DROP FUNCTION IF EXISTS vesk_jet.nz(anyelement, anyelement);
CREATE OR REPLACE FUNCTION vesk_jet.nz(v anycompatible, otherwise anycompatible) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce(v, otherwise) $$;
CREATE OR REPLACE FUNCTION vesk_jet.nz(v text) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce(v, '') $$;
CREATE OR REPLACE FUNCTION vesk_jet.nz(v double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce(v, 0) $$;

CREATE OR REPLACE FUNCTION vesk_jet.number_of(v text) RETURNS double precision
  LANGUAGE plpgsql IMMUTABLE STRICT AS $$
BEGIN
  -- A column's case-blind collation comes in with v; searches refuse it.
  RETURN replace(btrim(v COLLATE "C"), ',', '.')::double precision;
EXCEPTION WHEN invalid_text_representation THEN
  RETURN NULL;
END $$;
CREATE OR REPLACE FUNCTION vesk_jet.isnumeric(v text) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN vesk_jet.number_of(v) IS NULL THEN 0 ELSE -1 END $$;
CREATE OR REPLACE FUNCTION vesk_jet.isnumeric(v double precision) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN v IS NULL THEN 0 ELSE -1 END $$;

-- ---- dates --------------------------------------------------------------------

CREATE OR REPLACE FUNCTION vesk_jet.now() RETURNS timestamp
  LANGUAGE sql STABLE AS $$ SELECT localtimestamp(0) $$;
CREATE OR REPLACE FUNCTION vesk_jet.getdate() RETURNS timestamp
  LANGUAGE sql STABLE AS $$ SELECT localtimestamp(0) $$;
CREATE OR REPLACE FUNCTION vesk_jet.date() RETURNS timestamp
  LANGUAGE sql STABLE AS $$ SELECT current_date::timestamp $$;
CREATE OR REPLACE FUNCTION vesk_jet.time() RETURNS timestamp
  LANGUAGE sql STABLE AS $$ SELECT DATE '1899-12-30' + localtime(0) $$;

-- A date from the day number Jet stores (days since 1899-12-30, the time as the fraction).
CREATE OR REPLACE FUNCTION vesk_jet.date_of(v double precision) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT date_trunc('second', TIMESTAMP '1899-12-30' + floor(v) * interval '1 day'
                              + round(abs(v - floor(v)) * 86400) * interval '1 second') $$;
-- A date written as Russian workstations write it (31.12.2016 10:30, 31/12/2016), or as ISO.
CREATE OR REPLACE FUNCTION vesk_jet.date_of(v text) RETURNS timestamp
  LANGUAGE plpgsql STABLE STRICT AS $$
DECLARE
  t text COLLATE "C" := btrim(v);
BEGIN
  IF t ~ '^\d{1,2}:\d{1,2}(:\d{1,2})?$' THEN
    RETURN DATE '1899-12-30' + t::time;
  ELSIF t ~ '^\d{1,2}[./]\d{1,2}[./]\d{2,4}( +\d{1,2}:\d{1,2}(:\d{1,2})?)?$' THEN
    RETURN to_timestamp(t, CASE WHEN t ~ ':\d+:' THEN 'DD.MM.YYYY HH24:MI:SS'
                                WHEN t ~ ':' THEN 'DD.MM.YYYY HH24:MI' ELSE 'DD.MM.YYYY' END)::timestamp;
  END IF;
  RETURN t::timestamp;
EXCEPTION WHEN others THEN
  RETURN NULL;
END $$;

CREATE OR REPLACE FUNCTION vesk_jet.cdate(v text) RETURNS timestamp
  LANGUAGE plpgsql STABLE STRICT AS $$
DECLARE
  d timestamp := vesk_jet.date_of(v);
BEGIN
  IF d IS NULL THEN
    RAISE EXCEPTION 'CDate: type mismatch (%)', v;
  END IF;
  RETURN d;
END $$;
CREATE OR REPLACE FUNCTION vesk_jet.cdate(v double precision) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT vesk_jet.date_of(v) $$;
CREATE OR REPLACE FUNCTION vesk_jet.cdate(v timestamp) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION vesk_jet.datevalue(v text) RETURNS timestamp
  LANGUAGE sql STABLE STRICT AS $$ SELECT date_trunc('day', vesk_jet.cdate(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.datevalue(v timestamp) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT date_trunc('day', v) $$;
CREATE OR REPLACE FUNCTION vesk_jet.timevalue(v text) RETURNS timestamp
  LANGUAGE sql STABLE STRICT AS $$ SELECT DATE '1899-12-30' + vesk_jet.cdate(v)::time $$;
CREATE OR REPLACE FUNCTION vesk_jet.timevalue(v timestamp) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT DATE '1899-12-30' + v::time $$;
CREATE OR REPLACE FUNCTION vesk_jet.isdate(v text) RETURNS integer
  LANGUAGE sql STABLE AS $$ SELECT CASE WHEN vesk_jet.date_of(v) IS NULL THEN 0 ELSE -1 END $$;
CREATE OR REPLACE FUNCTION vesk_jet.isdate(v timestamp) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN v IS NULL THEN 0 ELSE -1 END $$;

CREATE OR REPLACE FUNCTION vesk_jet.year(v timestamp) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT extract(year FROM v)::integer $$;
CREATE OR REPLACE FUNCTION vesk_jet.month(v timestamp) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT extract(month FROM v)::integer $$;
CREATE OR REPLACE FUNCTION vesk_jet.day(v timestamp) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT extract(day FROM v)::integer $$;
CREATE OR REPLACE FUNCTION vesk_jet.hour(v timestamp) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT extract(hour FROM v)::integer $$;
CREATE OR REPLACE FUNCTION vesk_jet.minute(v timestamp) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT extract(minute FROM v)::integer $$;
CREATE OR REPLACE FUNCTION vesk_jet.second(v timestamp) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT floor(extract(second FROM v))::integer $$;

-- 1 for the first day of the week (`first`: 1 Sunday .. 7 Saturday, 0 the system's: Monday).
CREATE OR REPLACE FUNCTION vesk_jet.weekday(v timestamp, first integer DEFAULT 1) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT ((extract(dow FROM v)::integer + 1 - CASE WHEN first = 0 THEN 2 ELSE first END + 7) % 7) + 1 $$;

-- The week of the year counted from the week holding January 1.
CREATE OR REPLACE FUNCTION vesk_jet.week_of_year(v timestamp, first integer) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT (extract(doy FROM v)::integer - 1 + vesk_jet.weekday(date_trunc('year', v), first) - 1) / 7 + 1 $$;

CREATE OR REPLACE FUNCTION vesk_jet.datepart(part text, v timestamp, first integer DEFAULT 1,
                                             firstweek integer DEFAULT 1) RETURNS integer
  LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF v IS NULL THEN
    RETURN NULL;
  END IF;
  CASE lower(part)
    WHEN 'yyyy' THEN RETURN extract(year FROM v);
    WHEN 'q' THEN RETURN extract(quarter FROM v);
    WHEN 'm' THEN RETURN extract(month FROM v);
    WHEN 'y' THEN RETURN extract(doy FROM v);
    WHEN 'd' THEN RETURN extract(day FROM v);
    WHEN 'w' THEN RETURN vesk_jet.weekday(v, first);
    WHEN 'ww' THEN RETURN vesk_jet.week_of_year(v, first);
    WHEN 'h' THEN RETURN extract(hour FROM v);
    WHEN 'n' THEN RETURN extract(minute FROM v);
    WHEN 's' THEN RETURN floor(extract(second FROM v));
    ELSE RAISE EXCEPTION 'DatePart: invalid interval %', part;
  END CASE;
END $$;

CREATE OR REPLACE FUNCTION vesk_jet.dateadd(part text, n double precision, v timestamp) RETURNS timestamp
  LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  k integer := trunc(n);
BEGIN
  IF v IS NULL OR n IS NULL THEN
    RETURN NULL;
  END IF;
  CASE lower(part)
    WHEN 'yyyy' THEN RETURN v + k * interval '1 year';
    WHEN 'q' THEN RETURN v + k * interval '3 months';
    WHEN 'm' THEN RETURN v + k * interval '1 month';
    WHEN 'y', 'd', 'w' THEN RETURN v + k * interval '1 day';
    WHEN 'ww' THEN RETURN v + k * interval '7 days';
    WHEN 'h' THEN RETURN v + k * interval '1 hour';
    WHEN 'n' THEN RETURN v + k * interval '1 minute';
    WHEN 's' THEN RETURN v + k * interval '1 second';
    ELSE RAISE EXCEPTION 'DateAdd: invalid interval %', part;
  END CASE;
END $$;

-- Boundaries crossed between the two dates: years, months, days... as Jet counts them.
CREATE OR REPLACE FUNCTION vesk_jet.datediff(part text, a timestamp, b timestamp, first integer DEFAULT 1,
                                             firstweek integer DEFAULT 1) RETURNS bigint
  LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  days bigint;
BEGIN
  IF a IS NULL OR b IS NULL THEN
    RETURN NULL;
  END IF;
  days := b::date - a::date;
  CASE lower(part)
    WHEN 'yyyy' THEN RETURN extract(year FROM b) - extract(year FROM a);
    WHEN 'q' THEN RETURN (extract(year FROM b) * 4 + extract(quarter FROM b)) - (extract(year FROM a) * 4 + extract(quarter FROM a));
    WHEN 'm' THEN RETURN (extract(year FROM b) * 12 + extract(month FROM b)) - (extract(year FROM a) * 12 + extract(month FROM a));
    WHEN 'y', 'd' THEN RETURN days;
    WHEN 'w' THEN RETURN trunc(days / 7.0);
    WHEN 'ww' THEN  -- first days of the week crossed
      RETURN floor(((b::date - DATE '1899-12-31') - (first - 1)) / 7.0)
           - floor(((a::date - DATE '1899-12-31') - (first - 1)) / 7.0);
    WHEN 'h' THEN RETURN floor(extract(epoch FROM b) / 3600) - floor(extract(epoch FROM a) / 3600);
    WHEN 'n' THEN RETURN floor(extract(epoch FROM b) / 60) - floor(extract(epoch FROM a) / 60);
    WHEN 's' THEN RETURN floor(extract(epoch FROM b)) - floor(extract(epoch FROM a));
    ELSE RAISE EXCEPTION 'DateDiff: invalid interval %', part;
  END CASE;
END $$;

CREATE OR REPLACE FUNCTION vesk_jet.dateserial(y integer, m integer, d integer) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT make_timestamp(y, 1, 1, 0, 0, 0) + (m - 1) * interval '1 month' + (d - 1) * interval '1 day' $$;
CREATE OR REPLACE FUNCTION vesk_jet.timeserial(h integer, m integer, s integer) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT TIMESTAMP '1899-12-30' + h * interval '1 hour' + m * interval '1 minute' + s * interval '1 second' $$;

-- ---- text ---------------------------------------------------------------------

CREATE OR REPLACE FUNCTION vesk_jet.len(v text) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT char_length(v) $$;
CREATE OR REPLACE FUNCTION vesk_jet.left(v text, n integer) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT left(v, n) $$;
CREATE OR REPLACE FUNCTION vesk_jet.right(v text, n integer) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT right(v, n) $$;
CREATE OR REPLACE FUNCTION vesk_jet.mid(v text, start integer, n integer DEFAULT NULL) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN n IS NULL THEN substr(v, start) ELSE substr(v, start, n) END $$;
-- InStr and InStrRev compare as Access's text comparison: letter case ignored (compare 0: binary).
CREATE OR REPLACE FUNCTION vesk_jet.instr(start integer, v text, find text, compare integer DEFAULT 1) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT CASE WHEN p = 0 THEN 0 ELSE p + start - 1 END
  FROM (SELECT CASE WHEN compare = 0 THEN strpos(substr(v, start), find)
                    ELSE strpos(lower(substr(v, start) COLLATE vesk_jet.fold), lower(find COLLATE vesk_jet.fold)) END AS p) s $$;
CREATE OR REPLACE FUNCTION vesk_jet.instr(v text, find text) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT vesk_jet.instr(1, v, find) $$;
CREATE OR REPLACE FUNCTION vesk_jet.instrrev(v text, find text, start integer DEFAULT -1, compare integer DEFAULT 1)
  RETURNS integer LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT CASE WHEN p = 0 THEN 0 ELSE char_length(s) - p - char_length(find) + 2 END
  FROM (SELECT s, strpos(reverse(s), reverse(f)) AS p
        FROM (SELECT CASE WHEN start < 0 THEN v ELSE left(v, start) END AS s0) a,
             LATERAL (SELECT CASE WHEN compare = 0 THEN s0 ELSE lower(s0 COLLATE vesk_jet.fold) END AS s,
                             CASE WHEN compare = 0 THEN find ELSE lower(find COLLATE vesk_jet.fold) END AS f) b) c $$;
CREATE OR REPLACE FUNCTION vesk_jet.ltrim(v text) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT ltrim(v, ' ') $$;
CREATE OR REPLACE FUNCTION vesk_jet.rtrim(v text) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT rtrim(v, ' ') $$;
CREATE OR REPLACE FUNCTION vesk_jet.trim(v text) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT btrim(v, ' ') $$;
CREATE OR REPLACE FUNCTION vesk_jet.ucase(v text) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT upper(v COLLATE vesk_jet.fold) $$;
CREATE OR REPLACE FUNCTION vesk_jet.lcase(v text) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT lower(v COLLATE vesk_jet.fold) $$;
CREATE OR REPLACE FUNCTION vesk_jet.space(n integer) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT repeat(' ', n) $$;
CREATE OR REPLACE FUNCTION vesk_jet.string(n integer, c text) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT repeat(left(c, 1), n) $$;
CREATE OR REPLACE FUNCTION vesk_jet.replace(v text, find text, by text, start integer DEFAULT 1,
                                            n integer DEFAULT -1, compare integer DEFAULT 1) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT CASE WHEN find = '' THEN substr(v, start)
              WHEN compare = 0 AND n < 0 THEN replace(substr(v COLLATE "C", start), find COLLATE "C", by)
              ELSE regexp_replace(substr(v COLLATE "C", start),
                                  regexp_replace(find COLLATE "C", '([^[:alnum:]_[:space:]])', '\\\1', 'g'),
                                  replace(by COLLATE "C", '\', '\\'), CASE WHEN compare = 0 THEN 'g' ELSE 'gi' END) END $$;
CREATE OR REPLACE FUNCTION vesk_jet.strcomp(a text, b text, compare integer DEFAULT 1) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT CASE WHEN compare = 0 THEN CASE WHEN a COLLATE "C" < b THEN -1 WHEN a COLLATE "C" > b THEN 1 ELSE 0 END
              ELSE CASE WHEN a COLLATE vesk_jet.nocase < b THEN -1 WHEN a COLLATE vesk_jet.nocase > b THEN 1 ELSE 0 END END $$;
CREATE OR REPLACE FUNCTION vesk_jet.strreverse(v text) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT reverse(v) $$;
-- Asc and Chr count in the workstations' code page, Windows-1251.
CREATE OR REPLACE FUNCTION vesk_jet.asc(v text) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT get_byte(convert_to(left(v, 1), 'WIN1251'), 0) $$;
CREATE OR REPLACE FUNCTION vesk_jet.chr(code integer) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT CASE WHEN code < 128 THEN chr(code) ELSE convert_from(set_byte('\x00'::bytea, 0, code), 'WIN1251') END $$;
CREATE OR REPLACE FUNCTION vesk_jet.string(n integer, code integer) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT repeat(vesk_jet.chr(code), n) $$;
CREATE OR REPLACE FUNCTION vesk_jet.strconv(v text, mode integer, lcid integer DEFAULT 0) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT CASE mode WHEN 1 THEN upper(v COLLATE vesk_jet.fold)
                   WHEN 2 THEN lower(v COLLATE vesk_jet.fold)
                   WHEN 3 THEN (SELECT string_agg(upper(left(w, 1) COLLATE vesk_jet.fold) || lower(substr(w, 2) COLLATE vesk_jet.fold), ' ' ORDER BY k)
                                FROM regexp_split_to_table(v, ' ') WITH ORDINALITY AS t(w, k))
                   ELSE v END $$;

-- ---- numbers and conversions ----------------------------------------------------

-- The number at the start of a text: blanks skipped, a decimal point, &H and &O.
CREATE OR REPLACE FUNCTION vesk_jet.val(v text) RETURNS double precision
  LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  t text COLLATE "C" := replace(replace(replace(v COLLATE "C", ' ', ''), chr(9), ''), chr(10), '');
  hex boolean := upper(left(t, 2)) = '&H';
  digits text COLLATE "C";
  n bigint := 0;
  d text COLLATE "C";
BEGIN
  IF hex OR upper(left(t, 2)) = '&O' THEN
    digits := substring(upper(substr(t, 3)) FROM (CASE WHEN hex THEN '^[0-9A-F]*' ELSE '^[0-7]*' END));
    FOREACH d IN ARRAY regexp_split_to_array(digits, '') LOOP
      n := n * (CASE WHEN hex THEN 16 ELSE 8 END) + position(d IN '0123456789ABCDEF') - 1;
    END LOOP;
    -- Four hex digits or fewer (six octal) are a signed 16-bit Integer.
    IF n BETWEEN 32768 AND 65535 AND ((hex AND char_length(digits) <= 4) OR (NOT hex AND char_length(digits) <= 6)) THEN
      n := n - 65536;
    END IF;
    RETURN n;
  END IF;
  digits := substring(t FROM '^[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eEdD][+-]?[0-9]+)?');
  IF digits IS NULL THEN
    RETURN 0;
  END IF;
  RETURN translate(digits, 'dD', 'ee')::double precision;
END $$;

-- Str: a blank before a number that is not negative, the decimal point, no 0 before it.
CREATE OR REPLACE FUNCTION vesk_jet.str(v double precision) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT SET extra_float_digits = 0 AS $$
  SELECT CASE WHEN v < 0 THEN '-' ELSE ' ' END || regexp_replace(abs(v)::text, '^0\.', '.') $$;
CREATE OR REPLACE FUNCTION vesk_jet.cstr(v text) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION vesk_jet.cstr(v double precision) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT vesk_jet.text_of(v) $$;
CREATE OR REPLACE FUNCTION vesk_jet.cstr(v numeric) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT vesk_jet.text_of(v) $$;
CREATE OR REPLACE FUNCTION vesk_jet.cstr(v timestamp) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT vesk_jet.text_of(v) $$;

-- A number from a value of either kind; texts with the decimal comma or point.
CREATE OR REPLACE FUNCTION vesk_jet.cdbl(v double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION vesk_jet.cdbl(v text) RETURNS double precision
  LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  n double precision := vesk_jet.number_of(v);
BEGIN
  IF n IS NULL THEN
    RAISE EXCEPTION 'Type mismatch: %', v;
  END IF;
  RETURN n;
END $$;
-- Single: the precision of a 4-byte float, read back as the shortest decimal.
CREATE OR REPLACE FUNCTION vesk_jet.csng(v double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT v::real::text::double precision $$;
CREATE OR REPLACE FUNCTION vesk_jet.csng(v text) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT vesk_jet.csng(vesk_jet.cdbl(v)) $$;
-- Whole numbers round half to even, as the cast from a float does.
CREATE OR REPLACE FUNCTION vesk_jet.cint(v double precision) RETURNS smallint
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT v::smallint $$;
CREATE OR REPLACE FUNCTION vesk_jet.cint(v text) RETURNS smallint
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT vesk_jet.cdbl(v)::smallint $$;
CREATE OR REPLACE FUNCTION vesk_jet.clng(v double precision) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT v::integer $$;
CREATE OR REPLACE FUNCTION vesk_jet.clng(v text) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT vesk_jet.cdbl(v)::integer $$;
CREATE OR REPLACE FUNCTION vesk_jet.cbyte(v double precision) RETURNS smallint
  LANGUAGE plpgsql IMMUTABLE STRICT AS $$
BEGIN
  IF v::integer NOT BETWEEN 0 AND 255 THEN
    RAISE EXCEPTION 'CByte: overflow (%)', v;
  END IF;
  RETURN v::smallint;
END $$;
CREATE OR REPLACE FUNCTION vesk_jet.ccur(v double precision) RETURNS numeric(19,4)
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT round(v::numeric, 4) $$;
CREATE OR REPLACE FUNCTION vesk_jet.ccur(v numeric) RETURNS numeric(19,4)
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT round(v, 4) $$;
CREATE OR REPLACE FUNCTION vesk_jet.cbool(v double precision) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT CASE WHEN v <> 0 THEN -1 ELSE 0 END $$;

CREATE OR REPLACE FUNCTION vesk_jet.int(v double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT floor(v) $$;
CREATE OR REPLACE FUNCTION vesk_jet.fix(v double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT trunc(v) $$;
CREATE OR REPLACE FUNCTION vesk_jet.abs(v double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT abs(v) $$;
CREATE OR REPLACE FUNCTION vesk_jet.sgn(v double precision) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT sign(v)::integer $$;
CREATE OR REPLACE FUNCTION vesk_jet.sqr(v double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT sqrt(v) $$;
CREATE OR REPLACE FUNCTION vesk_jet.exp(v double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT exp(v) $$;
CREATE OR REPLACE FUNCTION vesk_jet.log(v double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT ln(v) $$;
-- Round: half to even on the number's decimal digits (2.345 is 2.34), as the workstations round.
CREATE OR REPLACE FUNCTION vesk_jet.round(v double precision, places integer DEFAULT 0) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT (CASE WHEN abs(x - trunc(x)) = 0.5 THEN 2 * round(x / 2) ELSE round(x) END / 10::numeric ^ places)::double precision
  FROM (SELECT v::numeric * 10::numeric ^ places AS x) s $$;
CREATE OR REPLACE FUNCTION vesk_jet.hex(v double precision) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT upper(to_hex(v::bigint::bit(32)::integer)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.oct(v double precision) RETURNS text
  LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  n bigint := v::bigint & 4294967295;
  out text COLLATE "C" := '';
BEGIN
  LOOP
    out := (n % 8)::text || out;
    n := n / 8;
    EXIT WHEN n = 0;
  END LOOP;
  RETURN out;
END $$;

-- ---- Format ---------------------------------------------------------------------

-- A date by Jet's named formats or its letters: d dd ddd dddd, m mm mmm mmmm
-- (minutes right after an hour), y (day of the year), yy yyyy, q, w ww, h hh,
-- n nn, s ss; "text" and \c copied.
CREATE OR REPLACE FUNCTION vesk_jet.format(v timestamp, pattern text DEFAULT NULL, first integer DEFAULT 1,
                                           firstweek integer DEFAULT 1) RETURNS text
  LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  p text COLLATE "C";
  out text COLLATE "C" := '';
  i integer := 1;
  n integer;
  c text COLLATE "C";
  run integer;
  after_hour boolean := false;
BEGIN
  IF v IS NULL THEN
    RETURN NULL;
  END IF;
  p := CASE lower(coalesce(pattern, '')) WHEN '' THEN NULL WHEN 'general date' THEN NULL
         WHEN 'short date' THEN 'dd.mm.yyyy' WHEN 'medium date' THEN 'dd-mmm-yy' WHEN 'long date' THEN 'd mmmm yyyy'
         WHEN 'short time' THEN 'hh:nn' WHEN 'medium time' THEN 'hh:nn AM/PM' WHEN 'long time' THEN 'hh:nn:ss'
         ELSE pattern END;
  IF p IS NULL THEN
    RETURN vesk_jet.text_of(v);
  END IF;
  n := char_length(p);
  WHILE i <= n LOOP
    c := lower(substr(p, i, 1));
    run := 1;
    WHILE i + run <= n AND lower(substr(p, i + run, 1)) = c AND c IN ('d', 'm', 'y', 'h', 'n', 's', 'w') LOOP
      run := run + 1;
    END LOOP;
    IF c = 'd' THEN
      out := out || CASE WHEN run = 1 THEN to_char(v, 'FMDD') WHEN run = 2 THEN to_char(v, 'DD')
                         WHEN run = 3 THEN to_char(v, 'TMDy') ELSE to_char(v, 'TMDay') END;
    ELSIF c = 'm' AND after_hour AND run <= 2 THEN
      out := out || to_char(v, CASE WHEN run = 1 THEN 'FMMI' ELSE 'MI' END);
    ELSIF c = 'm' THEN
      out := out || CASE WHEN run = 1 THEN to_char(v, 'FMMM') WHEN run = 2 THEN to_char(v, 'MM')
                         WHEN run = 3 THEN to_char(v, 'TMMon') ELSE to_char(v, 'TMMonth') END;
    ELSIF c = 'y' THEN
      out := out || CASE WHEN run = 1 THEN to_char(v, 'FMDDD') WHEN run = 2 THEN to_char(v, 'YY') ELSE to_char(v, 'YYYY') END;
      run := CASE WHEN run IN (1, 2) THEN run WHEN run = 3 THEN 2 ELSE 4 END;
    ELSIF c = 'q' THEN
      out := out || to_char(v, 'Q');
    ELSIF c = 'w' THEN
      out := out || CASE WHEN run = 1 THEN vesk_jet.weekday(v, first) ELSE vesk_jet.week_of_year(v, first) END::text;
    ELSIF c = 'h' THEN
      out := out || to_char(v, CASE WHEN run = 1 THEN 'FMHH24' ELSE 'HH24' END);
    ELSIF c = 'n' THEN
      out := out || to_char(v, CASE WHEN run = 1 THEN 'FMMI' ELSE 'MI' END);
    ELSIF c = 's' THEN
      out := out || to_char(v, CASE WHEN run = 1 THEN 'FMSS' ELSE 'SS' END);
    ELSIF c = '"' THEN
      run := strpos(substr(p, i + 1), '"');
      IF run = 0 THEN
        run := n - i + 1;
      END IF;
      out := out || substr(p, i + 1, run - 1);
      run := run + 1;
    ELSIF c = '\' AND i < n THEN
      out := out || substr(p, i + 1, 1);
      run := 2;
    ELSE
      out := out || substr(p, i, 1);
    END IF;
    IF c IN ('h', 'n', 's', 'd', 'y', 'q', 'w') OR (c = 'm' AND NOT after_hour) THEN
      after_hour := c = 'h';
    END IF;
    i := i + run;
  END LOOP;
  RETURN out;
END $$;

-- A text by @ (a character or a blank) and & (a character or nothing),
-- filled from the right unless ! fills from the left; > and < change case.
CREATE OR REPLACE FUNCTION vesk_jet.format(v text, pattern text DEFAULT NULL, first integer DEFAULT 1,
                                           firstweek integer DEFAULT 1) RETURNS text
  LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  p text COLLATE "C" := coalesce(pattern, '');
  t text COLLATE "C" := v;
  out text COLLATE "C" := '';
  from_left boolean := strpos(p, '!') > 0;
  holders integer;
  extra text COLLATE "C" := '';
  k integer;
  c text COLLATE "C";
BEGIN
  IF v IS NULL THEN
    RETURN NULL;
  END IF;
  IF strpos(p, '>') > 0 THEN
    t := upper(t COLLATE vesk_jet.fold);
  ELSIF strpos(p, '<') > 0 THEN
    t := lower(t COLLATE vesk_jet.fold);
  END IF;
  p := translate(p, '<>!', '');
  holders := char_length(p) - char_length(translate(p, '@&', ''));
  IF holders = 0 THEN
    RETURN t;
  END IF;
  IF char_length(t) > holders THEN
    IF from_left THEN
      extra := substr(t, holders + 1);
      t := left(t, holders);
    ELSE
      extra := left(t, char_length(t) - holders);
      t := right(t, holders);
    END IF;
  END IF;
  -- Each placeholder takes the character at its place in the value, counted from the side filled first.
  IF from_left THEN
    k := 0;
    FOR i IN 1 .. char_length(p) LOOP
      c := substr(p, i, 1);
      IF c IN ('@', '&') THEN
        k := k + 1;
        out := out || CASE WHEN k <= char_length(t) THEN substr(t, k, 1) WHEN c = '@' THEN ' ' ELSE '' END;
      ELSE
        out := out || c;
      END IF;
    END LOOP;
    RETURN out || extra;
  END IF;
  k := char_length(t) + 1;
  FOR i IN REVERSE char_length(p) .. 1 LOOP
    c := substr(p, i, 1);
    IF c IN ('@', '&') THEN
      k := k - 1;
      out := CASE WHEN k >= 1 THEN substr(t, k, 1) WHEN c = '@' THEN ' ' ELSE '' END || out;
    ELSE
      out := c || out;
    END IF;
  END LOOP;
  RETURN extra || out;
END $$;

-- A number by the named formats or 0, #, a thousands ',', '.' and '%'; the
-- decimal comma and a no-break space between thousands, as the workstations write.
CREATE OR REPLACE FUNCTION vesk_jet.format(v double precision, pattern text DEFAULT NULL, first integer DEFAULT 1,
                                           firstweek integer DEFAULT 1) RETURNS text
  LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  p text COLLATE "C";
  body text COLLATE "C";
  prefix text COLLATE "C";
  suffix text COLLATE "C";
  int_part text COLLATE "C";
  frac_part text COLLATE "C";
  zeros_int integer;
  zeros_frac integer;
  places integer;
  r numeric;
  digits text COLLATE "C";
  frac text COLLATE "C";
  grouped text COLLATE "C" := '';
BEGIN
  IF v IS NULL THEN
    RETURN NULL;
  END IF;
  p := CASE lower(coalesce(pattern, '')) WHEN '' THEN NULL WHEN 'general number' THEN NULL
         WHEN 'standard' THEN '#,##0.00' WHEN 'fixed' THEN '0.00' WHEN 'percent' THEN '0.00%'
         ELSE split_part(pattern, ';', 1) END;
  IF p IS NULL THEN
    RETURN vesk_jet.text_of(v);
  END IF;
  IF p ~ '[@&<>!]' THEN
    RETURN vesk_jet.format(vesk_jet.text_of(v), p);
  END IF;
  body := substring(p FROM '[0#][0#,.]*|\.[0#]+');
  IF body IS NULL THEN
    RETURN p;
  END IF;
  prefix := left(p, strpos(p, body) - 1);
  suffix := substr(p, strpos(p, body) + char_length(body));
  IF strpos(p, '%') > 0 THEN
    v := v * 100;
  END IF;
  int_part := split_part(body, '.', 1);
  frac_part := CASE WHEN strpos(body, '.') > 0 THEN split_part(body, '.', 2) ELSE '' END;
  zeros_int := char_length(int_part) - char_length(replace(int_part, '0', ''));
  zeros_frac := char_length(frac_part) - char_length(replace(frac_part, '0', ''));
  places := char_length(replace(frac_part, ',', ''));
  r := round(abs(v)::numeric, places);
  digits := trunc(r)::text;
  IF digits = '0' AND zeros_int = 0 THEN
    digits := '';
  END IF;
  digits := lpad(digits, greatest(zeros_int, char_length(digits)), '0');
  IF strpos(int_part, ',') > 0 THEN
    WHILE char_length(digits) > 3 LOOP
      grouped := U&'\00A0' || right(digits, 3) || grouped;
      digits := left(digits, char_length(digits) - 3);
    END LOOP;
    digits := digits || grouped;
  END IF;
  frac := rpad(split_part(r::text, '.', 2), places, '0');
  WHILE char_length(frac) > zeros_frac AND right(frac, 1) = '0' LOOP
    frac := left(frac, char_length(frac) - 1);
  END LOOP;
  RETURN CASE WHEN v < 0 AND r <> 0 THEN '-' ELSE '' END || prefix || digits
         || CASE WHEN frac <> '' THEN ',' || frac ELSE '' END || suffix;
END $$;

-- ---- aggregates -----------------------------------------------------------------

CREATE OR REPLACE FUNCTION vesk_jet.keep_first(kept anyelement, v anyelement) RETURNS anyelement
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT kept $$;
CREATE OR REPLACE FUNCTION vesk_jet.keep_last(kept anyelement, v anyelement) RETURNS anyelement
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT v $$;
CREATE OR REPLACE AGGREGATE vesk_jet.first(anyelement) (sfunc = vesk_jet.keep_first, stype = anyelement);
CREATE OR REPLACE AGGREGATE vesk_jet.last(anyelement) (sfunc = vesk_jet.keep_last, stype = anyelement);

-- ---- arguments of other types, as VBA converts them -----------------------------
-- A text function given a number or a date reads its text; a date function
-- given a text or a number reads it as CDate does; a number function given a
-- text reads it as CDbl does; a count given as a fraction (Len(x) / 2) is
-- rounded. The functions above keep the exact types: these are chosen only
-- where none of them takes the argument.

CREATE OR REPLACE FUNCTION vesk_jet.len(v anyelement) RETURNS integer
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.len(vesk_jet.text_of(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.left(v anyelement, n double precision) RETURNS text
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.left(vesk_jet.text_of(v), round(n)::integer) $$;
CREATE OR REPLACE FUNCTION vesk_jet.right(v anyelement, n double precision) RETURNS text
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.right(vesk_jet.text_of(v), round(n)::integer) $$;
CREATE OR REPLACE FUNCTION vesk_jet.mid(v anyelement, start double precision, n double precision DEFAULT NULL)
  RETURNS text LANGUAGE sql STABLE AS $$
  SELECT vesk_jet.mid(vesk_jet.text_of(v), round(start)::integer, round(n)::integer) $$;
CREATE OR REPLACE FUNCTION vesk_jet.ucase(v anyelement) RETURNS text
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.ucase(vesk_jet.text_of(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.lcase(v anyelement) RETURNS text
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.lcase(vesk_jet.text_of(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.trim(v anyelement) RETURNS text
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.trim(vesk_jet.text_of(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.ltrim(v anyelement) RETURNS text
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.ltrim(vesk_jet.text_of(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.rtrim(v anyelement) RETURNS text
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.rtrim(vesk_jet.text_of(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.strreverse(v anyelement) RETURNS text
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.strreverse(vesk_jet.text_of(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.asc(v anyelement) RETURNS integer
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.asc(vesk_jet.text_of(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.val(v anyelement) RETURNS double precision
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.val(vesk_jet.text_of(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.instr(v anyelement, find text) RETURNS integer
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.instr(vesk_jet.text_of(v), find) $$;
CREATE OR REPLACE FUNCTION vesk_jet.instr(start double precision, v anyelement, find text, compare integer DEFAULT 1)
  RETURNS integer LANGUAGE sql STABLE AS $$
  SELECT vesk_jet.instr(round(start)::integer, vesk_jet.text_of(v), find, compare) $$;
CREATE OR REPLACE FUNCTION vesk_jet.replace(v anyelement, find text, by text) RETURNS text
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.replace(vesk_jet.text_of(v), find, by) $$;
CREATE OR REPLACE FUNCTION vesk_jet.strcomp(a anyelement, b text, compare integer DEFAULT 1) RETURNS integer
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.strcomp(vesk_jet.text_of(a), b, compare) $$;
CREATE OR REPLACE FUNCTION vesk_jet.space(n double precision) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT vesk_jet.space(round(n)::integer) $$;
CREATE OR REPLACE FUNCTION vesk_jet.space(n text) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT vesk_jet.space(round(vesk_jet.cdbl(n))::integer) $$;
CREATE OR REPLACE FUNCTION vesk_jet.string(n double precision, c text) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT vesk_jet.string(round(n)::integer, c) $$;
CREATE OR REPLACE FUNCTION vesk_jet.chr(code double precision) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT vesk_jet.chr(round(code)::integer) $$;
CREATE OR REPLACE FUNCTION vesk_jet.chr(code text) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT vesk_jet.chr(round(vesk_jet.cdbl(code))::integer) $$;

CREATE OR REPLACE FUNCTION vesk_jet.year(v anyelement) RETURNS integer
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.year(vesk_jet.cdate(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.month(v anyelement) RETURNS integer
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.month(vesk_jet.cdate(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.day(v anyelement) RETURNS integer
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.day(vesk_jet.cdate(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.weekday(v anyelement, first integer DEFAULT 1) RETURNS integer
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.weekday(vesk_jet.cdate(v), first) $$;
CREATE OR REPLACE FUNCTION vesk_jet.datepart(part text, v anyelement) RETURNS integer
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.datepart(part, vesk_jet.cdate(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.dateadd(part text, n double precision, v anyelement) RETURNS timestamp
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.dateadd(part, n, vesk_jet.cdate(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.dateadd(part text, n text, v anyelement) RETURNS timestamp
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.dateadd(part, vesk_jet.cdbl(n), vesk_jet.cdate(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.datediff(part text, a anyelement, b timestamp) RETURNS bigint
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.datediff(part, vesk_jet.cdate(a), b) $$;
CREATE OR REPLACE FUNCTION vesk_jet.datediff(part text, a timestamp, b anyelement) RETURNS bigint
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.datediff(part, a, vesk_jet.cdate(b)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.left(v text, n double precision) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT vesk_jet.left(v, round(n)::integer) $$;
CREATE OR REPLACE FUNCTION vesk_jet.right(v text, n double precision) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT vesk_jet.right(v, round(n)::integer) $$;
CREATE OR REPLACE FUNCTION vesk_jet.mid(v text, start double precision, n double precision DEFAULT NULL) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT vesk_jet.mid(v, round(start)::integer, round(n)::integer) $$;
CREATE OR REPLACE FUNCTION vesk_jet.year(v text) RETURNS integer
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.year(vesk_jet.cdate(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.month(v text) RETURNS integer
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.month(vesk_jet.cdate(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.day(v text) RETURNS integer
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.day(vesk_jet.cdate(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.weekday(v text, first integer DEFAULT 1) RETURNS integer
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.weekday(vesk_jet.cdate(v), first) $$;
CREATE OR REPLACE FUNCTION vesk_jet.datepart(part text, v text) RETURNS integer
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.datepart(part, vesk_jet.cdate(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.dateadd(part text, n double precision, v text) RETURNS timestamp
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.dateadd(part, n, vesk_jet.cdate(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.datediff(part text, a text, b timestamp) RETURNS bigint
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.datediff(part, vesk_jet.cdate(a), b) $$;
CREATE OR REPLACE FUNCTION vesk_jet.datediff(part text, a timestamp, b text) RETURNS bigint
  LANGUAGE sql STABLE AS $$ SELECT vesk_jet.datediff(part, a, vesk_jet.cdate(b)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.datevalue(v double precision) RETURNS timestamp
  LANGUAGE sql IMMUTABLE AS $$ SELECT vesk_jet.datevalue(vesk_jet.cdate(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.timevalue(v double precision) RETURNS timestamp
  LANGUAGE sql IMMUTABLE AS $$ SELECT vesk_jet.timevalue(vesk_jet.cdate(v)) $$;
-- A number is no date for IsDate.
CREATE OR REPLACE FUNCTION vesk_jet.isdate(v double precision) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$ SELECT 0 $$;
CREATE OR REPLACE FUNCTION vesk_jet.dateserial(y double precision, m double precision, d double precision)
  RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
  SELECT vesk_jet.dateserial(round(y)::integer, round(m)::integer, round(d)::integer) $$;

-- The day number Jet keeps for a date, for CDbl and the conversions after it.
CREATE OR REPLACE FUNCTION vesk_jet.cdbl(v timestamp) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT vesk_jet.sub(v, TIMESTAMP '1899-12-30') $$;
CREATE OR REPLACE FUNCTION vesk_jet.cint(v timestamp) RETURNS smallint
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT vesk_jet.cdbl(v)::smallint $$;
CREATE OR REPLACE FUNCTION vesk_jet.clng(v timestamp) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT vesk_jet.cdbl(v)::integer $$;
CREATE OR REPLACE FUNCTION vesk_jet.csng(v timestamp) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT vesk_jet.csng(vesk_jet.cdbl(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.isnumeric(v timestamp) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$ SELECT 0 $$;
CREATE OR REPLACE FUNCTION vesk_jet.cbool(v text) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT vesk_jet.cbool(vesk_jet.cdbl(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.cbyte(v text) RETURNS smallint
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT vesk_jet.cbyte(vesk_jet.cdbl(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.ccur(v text) RETURNS numeric(19,4)
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT vesk_jet.ccur(vesk_jet.cdbl(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.int(v text) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT vesk_jet.int(vesk_jet.cdbl(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.fix(v text) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT vesk_jet.fix(vesk_jet.cdbl(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.abs(v text) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT vesk_jet.abs(vesk_jet.cdbl(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.sgn(v text) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT vesk_jet.sgn(vesk_jet.cdbl(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.sqr(v text) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT vesk_jet.sqr(vesk_jet.cdbl(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.exp(v text) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT vesk_jet.exp(vesk_jet.cdbl(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.log(v text) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT vesk_jet.log(vesk_jet.cdbl(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.round(v text, places integer DEFAULT 0) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT vesk_jet.round(vesk_jet.cdbl(v), places) $$;
CREATE OR REPLACE FUNCTION vesk_jet.hex(v text) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT vesk_jet.hex(vesk_jet.cdbl(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.oct(v text) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT vesk_jet.oct(vesk_jet.cdbl(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.str(v text) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT vesk_jet.str(vesk_jet.cdbl(v)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.div(a text, b double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE AS $$ SELECT vesk_jet.div(vesk_jet.cdbl(a), b) $$;
CREATE OR REPLACE FUNCTION vesk_jet.div(a double precision, b text) RETURNS double precision
  LANGUAGE sql IMMUTABLE AS $$ SELECT vesk_jet.div(a, vesk_jet.cdbl(b)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.intdiv(a text, b double precision) RETURNS bigint
  LANGUAGE sql IMMUTABLE AS $$ SELECT vesk_jet.intdiv(vesk_jet.cdbl(a), b) $$;
CREATE OR REPLACE FUNCTION vesk_jet.intdiv(a double precision, b text) RETURNS bigint
  LANGUAGE sql IMMUTABLE AS $$ SELECT vesk_jet.intdiv(a, vesk_jet.cdbl(b)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.mod(a text, b double precision) RETURNS bigint
  LANGUAGE sql IMMUTABLE AS $$ SELECT vesk_jet.mod(vesk_jet.cdbl(a), b) $$;
CREATE OR REPLACE FUNCTION vesk_jet.mod(a double precision, b text) RETURNS bigint
  LANGUAGE sql IMMUTABLE AS $$ SELECT vesk_jet.mod(a, vesk_jet.cdbl(b)) $$;
CREATE OR REPLACE FUNCTION vesk_jet.pow(a text, b double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE AS $$ SELECT vesk_jet.pow(vesk_jet.cdbl(a), b) $$;
CREATE OR REPLACE FUNCTION vesk_jet.pow(a double precision, b text) RETURNS double precision
  LANGUAGE sql IMMUTABLE AS $$ SELECT vesk_jet.pow(a, vesk_jet.cdbl(b)) $$;

-- The version above; the library compares it with the one it ships.
CREATE OR REPLACE FUNCTION vesk_jet.version() RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$ SELECT 2 $$;
